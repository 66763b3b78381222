#pragma once

#include <cstdint>

// "FXFilter", the sample effects filter of the kit's output chain: rotate,
// echo, flanger and channel difference on 16-bit stereo frames (left in the
// low 16 bits, right in the high 16 bits), each switched by a check box of
// the module's dialog. The program carries no such dialog, so the kit never
// gets an instance and audio passes the chain unchanged.
//
// Threads: the write callback runs on the kit's output thread; switching an
// effect on resets its state before its flag is set, so that thread never
// sees a half-reset ring.

// The registration function whose address names the module to the kit.
int FXFilterModuleRegister(void* table);

// The dialog's check boxes, by control id.
enum class TFXEffect : int { Rotate = 101, Echo = 102, Flanger = 103, Difference = 104 };

// What a click on an effect's box does: checked switches it on from a fresh state.
void FXFilterSetEffect(TFXEffect effect, bool checked);
bool FXFilterEffectOn(TFXEffect effect);
