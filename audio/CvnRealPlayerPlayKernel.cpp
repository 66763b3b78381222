#include "audio/CvnRealPlayerPlayKernel.h"

#include <QWidget>

namespace {

constexpr int32_t kMaxVolume = 99;

// The process's one RealAudio control; the main window it was made for owns it.
QPointer<TRealAudio>& SharedControl() {
    static QPointer<TRealAudio> control;
    return control;
}

} // namespace

TCvnRealPlayerPlayKernel::TCvnRealPlayerPlayKernel(TCvnPlayCore* core,
                                                   const std::vector<std::string>& elements,
                                                   const platform::PlaybackClock* clock)
    : DevicePlayKernel(core), FElements(elements), FClock(clock) {
    SetPlayType(TCvnPlayKernelType::mpkRealPlayer);
    SetMinVolume(0);
    SetMaxVolume(kMaxVolume);
}

TCvnRealPlayerPlayKernel::~TCvnRealPlayerPlayKernel() {
    Close();
    Unhook(); // an engine that was not stopped must not be called back once gone
}

// Without a main window there is no owner for the control: none is made, and
// the next hand-over tries again, as it does while the elements are known to
// be missing. Whether they can be made is not waited for here (see the
// Windows Media engine): a clip loaded before that is known turns out broken
// when they cannot.
void TCvnRealPlayerPlayKernel::SetMainForm(QWidget* value) {
    TCvnPlayKernelObject::SetMainForm(value);
    if (SharedControl().isNull() && value != nullptr && !platform::GstAudioPipeline::KnownMissing(FElements))
        SharedControl() = new TRealAudio(value, FClock, FElements);
    if (FControl != SharedControl())
        Unhook();
    FControl = SharedControl();
}

void TCvnRealPlayerPlayKernel::Open() {
    TCvnPlayKernelObject::Open();
    if (!FControl)
        return;
    FControl->SetSource(FileName());
    Hook();
    DoAfterOpen();
}

void TCvnRealPlayerPlayKernel::Close() {
    TCvnPlayKernelObject::Close();
    if (FControl)
        FControl->SetSource("");
}

void TCvnRealPlayerPlayKernel::StopDevice() {
    Unhook();
    FControl->DoStop();
}

int64_t TCvnRealPlayerPlayKernel::GetAudioLength() const {
    return FControl ? FControl->GetLength() : 0;
}

int64_t TCvnRealPlayerPlayKernel::GetAudioPosition() const {
    return FControl ? FControl->GetPosition() : 0;
}

void TCvnRealPlayerPlayKernel::DoSetAudioPosition(int64_t value) {
    if (FControl)
        FControl->SetPosition(static_cast<int32_t>(value));
}

int32_t TCvnRealPlayerPlayKernel::GetVolume() const {
    return FControl ? FControl->GetVolume() : 0;
}

void TCvnRealPlayerPlayKernel::SetVolume(int32_t value) {
    if (FControl)
        FControl->SetVolume(static_cast<int16_t>(value));
}

void TCvnRealPlayerPlayKernel::PositionChange(int32_t lPos, int32_t lLen) {
    if (lPos < lLen || lLen <= 0)
        return;
    if (FControl && FControl->Broken())
        MarkPlayFailed();
    DoPlayComplete();
}

void TCvnRealPlayerPlayKernel::Hook() {
    FControl->OnPositionChange = [this](TRealAudio*, int32_t lPos, int32_t lLen) {
        PositionChange(lPos, lLen);
    };
    FHooked = true;
}

void TCvnRealPlayerPlayKernel::Unhook() {
    if (FHooked && FControl)
        FControl->OnPositionChange = nullptr;
    FHooked = false;
}
