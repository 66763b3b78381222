/*
 * Runs RunOptionsSequence with hooks that append a word to one shared list, then compares that
 * list with the order a table row expects. The row's dialog value steers the hooks: whether
 * Execute accepts, cancels or throws, whether Accepted throws, and what ThreadResumed reports. An
 * error has to reach the caller and still leave the right steps behind it.
 */
#include "ui/CvnOptionsSequence.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

enum class Dialog { Ok, Cancel, Throws, ResumedItself, ApplyThrows };

struct SequenceCase {
    // Becomes the test's name suffix, so it must be unique in the table and hold only letters,
    // digits or underscores.
    const char* name;
    Dialog dialog;
    std::vector<std::string> steps;
    bool throws;
};

void PrintTo(const SequenceCase& c, std::ostream* os) {
    *os << c.name << " -> " << testing::PrintToString(c.steps) << (c.throws ? ", error passed on" : "");
}

class OptionsSequence : public testing::TestWithParam<SequenceCase> {};

// The workers are resumed exactly once on every way out, unless the dialog
// let them go itself; OK applies before they resume.
TEST_P(OptionsSequence, ResumesTheWorkersOnceOnEveryWayOut) {
    const SequenceCase& c = GetParam();
    std::vector<std::string> steps;
    TCvnOptionsSequence sequence;
    sequence.PauseAllThreads = [&] { steps.emplace_back("pause"); };
    sequence.ResumeAllThreads = [&] { steps.emplace_back("resume"); };
    sequence.Execute = [&] {
        steps.emplace_back("show");
        if (c.dialog == Dialog::Throws)
            throw std::runtime_error("dialog failed");
        // ResumedItself counts as accepted too, which is why its row expects "apply" but no
        // "resume" after it.
        return c.dialog != Dialog::Cancel;
    };
    sequence.ThreadResumed = [&] { return c.dialog == Dialog::ResumedItself; };
    sequence.Accepted = [&] {
        steps.emplace_back("apply");
        if (c.dialog == Dialog::ApplyThrows)
            throw std::runtime_error("options file failed");
    };

    bool threw = false;
    // Catching here lets the steps be compared after a throw. Both hooks throw runtime_error;
    // another type would fail the test.
    try {
        RunOptionsSequence(sequence);
    } catch (const std::runtime_error&) {
        threw = true;
    }

    EXPECT_EQ(steps, c.steps);
    EXPECT_EQ(threw, c.throws);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OptionsSequence,
    testing::Values(
        SequenceCase{"Ok", Dialog::Ok, {"pause", "show", "apply", "resume"}, false},
        SequenceCase{"Cancel", Dialog::Cancel, {"pause", "show", "resume"}, false},
        SequenceCase{"DialogThrows", Dialog::Throws, {"pause", "show", "resume"}, true},
        SequenceCase{"ApplyThrows", Dialog::ApplyThrows, {"pause", "show", "apply", "resume"}, true},
        SequenceCase{"DialogResumedItself", Dialog::ResumedItself, {"pause", "show", "apply"}, false}),
    [](const testing::TestParamInfo<SequenceCase>& info) { return std::string(info.param.name); });

} // namespace
