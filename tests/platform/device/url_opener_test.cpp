// Opening a web address: which addresses are opened and how a file of the assets dir becomes a
// "file:" address; the trace line of each request.
#include "device_fixture.h"
#include "platform/device/url_opener.h"

#include <gtest/gtest.h>

namespace engine::devicetest {
namespace {

struct Case {
    const char* address;
    const char* resolved; // "" refused
};

// A scheme is matched in either case and the address returned unchanged. A relative path is put
// under the assets dir without its leading "./". Absolute paths, spaces, control characters and
// paths that climb out with ".." are refused, even when the ".." comes after a folder name.
const Case kCases[] = {
    {"https://example.com/privacy", "https://example.com/privacy"},
    {"HTTP://example.com/a?b=c", "HTTP://example.com/a?b=c"},
    {"file:///usr/share/doc/notice.html", "file:///usr/share/doc/notice.html"},
    {"privacy/notice.html", "file:///assets/privacy/notice.html"},
    {"./privacy/notice.html", "file:///assets/privacy/notice.html"},
    {"javascript:alert(1)", ""},
    {"mailto:someone@example.com", ""},
    {"intent://scan/#Intent;end", ""},
    {"../secret.txt", ""},
    {"privacy/../../secret.txt", ""},
    {"/etc/passwd", ""},
    {"https://example.com/a b", ""},
    {"https://example.com/\nx", ""},
    {"", ""},
};

TEST(UrlOpener, OpensWebAndFileAddressesAndFilesOfTheAssetsDirOnly) {
    for (const Case& c : kCases) {
        // Names the address in a failure message, since all rows share one EXPECT line.
        SCOPED_TRACE(c.address);
        EXPECT_EQ(ResolveAddress(c.address, "/assets"), c.resolved);
    }
}

// A refused request leaves a line as well, with the address as it was given; an opened one shows
// the resolved address.
TEST(UrlOpener, EveryRequestIsAUrlLine) {
    DeviceScene s;
    auto opener = MakeHeadlessUrlOpener(s.scene, "/assets");
    EXPECT_TRUE(opener->Open("privacy/notice.html"));
    EXPECT_FALSE(opener->Open("javascript:alert(1)"));
    std::vector<std::string> want = {"url url=file:///assets/privacy/notice.html ok=true",
                                     "url url=javascript:alert(1) ok=false"};
    EXPECT_EQ(s.trace.lines, want);
}

} // namespace
} // namespace engine::devicetest
