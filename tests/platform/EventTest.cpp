/*
 * An auto-reset event times out while unset, then one set satisfies a single wait.
 */
#include <gtest/gtest.h>

#include "platform/Event.h"

TEST(Event, AutoResetLetsOneWaitThrough) {
    platform::Event e(platform::Event::Reset::Auto);
    EXPECT_FALSE(e.waitFor(1));
    e.set();
    EXPECT_TRUE(e.waitFor(1));
    EXPECT_FALSE(e.isSet());
}
