// The one allocation path from several threads at once, as the tool's
// builder uses it: every block is handed out, locked and freed whole, and
// the count of live blocks comes back to where it was.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "platform/guards.h"
#include "platform/memory.h"

namespace {

TEST(Memory, MovableBlocksFromManyThreads)
{
    const long before = LiveMovableBlocks();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 5000; ++i) {
                GlobalBlockGuard block(MovableAlloc(GMEM_MOVEABLE, 64 + static_cast<SIZE_T>(i % 7)));
                GlobalLockGuard<unsigned char> bytes(block.get());
                ASSERT_TRUE(bytes);
                std::memset(bytes.get(), t, 64);
                EXPECT_EQ(GlobalSize(block.get()), 64u + static_cast<SIZE_T>(i % 7));
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(LiveMovableBlocks(), before);
}

}  // namespace
