/*
 * Checks with real descriptors that the owner closes its number once and that moves, resets and
 * releases pass it on correctly. The system is asked whether a number is open, so the tests do not
 * rely on the class's own answer alone.
 */
#include "common/UniqueFd.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <utility>

namespace {

int OpenNull()
{
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

bool IsOpenDescriptor(int fd)
{
    // F_GETFD only reads flags and fails for a closed number, so asking changes nothing.
    return ::fcntl(fd, F_GETFD) != -1;
}

} // namespace

TEST(UniqueFd, ClosesOnceWhenItsOwnerEnds)
{
    // Kept outside the inner scope, so the number can be checked after its owner is gone.
    int number = -1;
    {
        UniqueFd fd(OpenNull());
        number = fd.Get();
        ASSERT_TRUE(fd.IsOpen());
        EXPECT_TRUE(IsOpenDescriptor(number));
    }
    EXPECT_FALSE(IsOpenDescriptor(number));

    UniqueFd fd(OpenNull());
    EXPECT_TRUE(fd.Close());
    EXPECT_FALSE(fd.IsOpen());
    EXPECT_EQ(fd.Get(), -1);
    EXPECT_TRUE(fd.Close()) << "closing again closes nothing";
}

TEST(UniqueFd, MovesOwnershipAndResetClosesTheOldDescriptor)
{
    UniqueFd first(OpenNull());
    const int number = first.Get();
    UniqueFd second(std::move(first));
    // Reading the moved-from object is intended: the move constructor leaves it holding -1.
    EXPECT_FALSE(first.IsOpen());
    EXPECT_EQ(second.Get(), number);

    UniqueFd third;
    third = std::move(second);
    EXPECT_EQ(third.Get(), number);
    EXPECT_TRUE(IsOpenDescriptor(number));

    // Opened while `third` still holds `number`, so the two numbers differ.
    const int other = OpenNull();
    third.Reset(other);
    EXPECT_FALSE(IsOpenDescriptor(number)) << "reset closes the descriptor it held";
    EXPECT_EQ(third.Get(), other);

    // From here the test owns the descriptor and has to close it itself.
    const int released = third.Release();
    EXPECT_FALSE(third.IsOpen());
    EXPECT_TRUE(IsOpenDescriptor(released)) << "released, not closed";
    ::close(released);
}
