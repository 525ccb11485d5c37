/*
 * Runs real programs and checks what comes back: the exit status, the two output streams kept
 * apart, and a launch error when nothing could be started. Scripts go through shell(), while
 * direct calls to run() cover plain arguments and a missing executable.
 */
#include "host/RealProcessRunner.h"

#include <gtest/gtest.h>

namespace quarrow {
namespace {

ProcessResult shell(ProcessRunner& runner, const std::string& script)
{
    return runner.run("/bin/sh", {"-c", script});
}

TEST(RealProcessRunner, ReportsTheExitStatusAndBothOutputsApart)
{
    auto runner = makeRealProcessRunner();
    // The read returns at once only if standard input is at its end; an inherited terminal would
    // leave the script waiting.
    const auto result = shell(*runner, "printf 'to out'; printf 'to err' >&2; read line; exit 3");
    ASSERT_TRUE(result.didLaunch());
    EXPECT_EQ(result.exitStatus, 3);
    EXPECT_EQ(result.output, "to out");
    EXPECT_EQ(result.errorOutput, "to err");

    const auto arguments = runner->run("/bin/echo", {"two words", "$HOME", "*"});
    EXPECT_EQ(arguments.output, "two words $HOME *\n") << "arguments reach the tool as they are, without a shell";
}

TEST(RealProcessRunner, ReadsMoreOutputThanAPipeHoldsWithoutStalling)
{
    auto runner = makeRealProcessRunner();
    // Both amounts exceed the usual 64 KB of a Linux pipe, so reading one stream to its end before
    // the other would leave both processes waiting forever.
    const auto result = shell(*runner, "head -c 300000 /dev/zero; head -c 200000 /dev/zero >&2");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.output.size(), 300000u);
    EXPECT_EQ(result.errorOutput.size(), 200000u);
}

TEST(RealProcessRunner, ASignalOrAMissingExecutableIsReported)
{
    auto runner = makeRealProcessRunner();
    EXPECT_EQ(shell(*runner, "kill -TERM $$").exitStatus, 128 + 15);

    const auto missing = runner->run("/nonexistent/tccutil", {"reset", "All"});
    EXPECT_FALSE(missing.didLaunch());
    EXPECT_FALSE(missing.launchError->empty());
}

} // namespace
} // namespace quarrow
