#include <gtest/gtest.h>

#include "services/online/AsyncUrl.h"
#include "services/online/ImageProbe.h"
#include "services/online/PictureDecoder.h"
#include "tests/common/LoopbackHttpServer.h"
#include "tests/common/SpecialFiles.h"
#include "tests/common/TestDataFolder.h"
#include "tests/common/WaitLimits.h"
#include "tests/services/online/UrlTestSupport.h"

using UrlTestSupport::drainMessages;
using UrlTestSupport::pumpMessagesUntil;
#include <optional>

using UrlTestSupport::Heard;
using UrlTestSupport::RecordingListener;
using Reply = LoopbackHttpServer::Reply;

namespace
{
class AsyncUrlTest : public ::testing::Test
{
protected:
    juce::URL address (const std::string& path) const { return juce::URL (juce::String (server.url (path))); }

    // One request of the given kind, waiting until the listener hears of it.
    Heard fetchOnce (AsyncUrl& fetcher, const juce::URL& url, AsyncUrl::Mode mode = AsyncUrl::Mode::text)
    {
        RecordingListener listener;
        fetcher.addListener (&listener);
        const bool started = mode == AsyncUrl::Mode::text ? fetcher.requestText (url) : fetcher.requestImage (url);
        EXPECT_TRUE (started);
        EXPECT_TRUE (pumpMessagesUntil ([&] { return ! listener.heard.empty(); }));
        drainMessages();
        fetcher.removeListener (&listener);
        EXPECT_EQ (listener.heard.size(), 1u);
        return listener.heard.empty() ? Heard { Heard::Kind::failed, "nothing heard", {} } : listener.heard.front();
    }

    LoopbackHttpServer server;
};

const char* kindName (Heard::Kind kind)
{
    switch (kind)
    {
        case Heard::Kind::text:   return "text";
        case Heard::Kind::image:  return "image";
        case Heard::Kind::failed: return "failed";
    }

    return "?";
}
} // namespace

TEST_F (AsyncUrlTest, TextRepliesReachTheListenersOrFailWithTheStatus)
{
    struct Case
    {
        const char* name;
        Reply reply;
        Heard::Kind kind;
        juce::String text; // the text, or the failure's status
    };

    const std::string nulInside ("1.2\0junk", 8);
    const Case cases[] {
        { "version", Reply::text (200, "1.1.1"), Heard::Kind::text, "1.1.1" },
        { "trailing line break kept", Reply::text (200, "1.1.1\n"), Heard::Kind::text, "1.1.1\n" },
        { "error page", Reply::text (404, "<html>1.2.3</html>", "text/html"), Heard::Kind::failed, "404" },
        { "server error with a version", Reply::text (500, "1.2.3"), Heard::Kind::failed, "500" },
        { "empty body", Reply::text (200, ""), Heard::Kind::failed, "200" },
        { "up to the first zero byte", Reply::text (200, nulInside), Heard::Kind::text, "1.2" },
        { "zero byte first", Reply::text (200, std::string ("\0" "1.2", 4)), Heard::Kind::failed, "200" },
        { "not UTF-8", Reply::text (200, "1.\xff\xfe"), Heard::Kind::failed, "200" },
        { "exactly the cap", Reply::text (200, std::string (64 * 1024, '1')), Heard::Kind::text, juce::String::repeatedString ("1", 64 * 1024) },
        { "one byte over the cap", Reply::text (200, std::string (64 * 1024 + 1, '1')), Heard::Kind::failed, "200" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        server.route ("/reply", c.reply);
        AsyncUrl fetcher (UrlTestSupport::answeringServerOptions());
        const auto heard = fetchOnce (fetcher, address ("/reply"));

        EXPECT_EQ (kindName (heard.kind), kindName (c.kind));
        EXPECT_EQ (heard.text, c.text);
        EXPECT_EQ (fetcher.getResultText(), c.kind == Heard::Kind::text ? c.text : juce::String());
        EXPECT_FALSE (fetcher.isBusy());
    }
}

TEST_F (AsyncUrlTest, AHugeReplyFailsWithoutBeingReadToItsEnd)
{
    constexpr std::size_t hugeSize = 64 * 1024 * 1024;
    server.route ("/huge", Reply::huge (hugeSize));
    AsyncUrl fetcher (UrlTestSupport::answeringServerOptions());

    const auto heard = fetchOnce (fetcher, address ("/huge"));
    EXPECT_EQ (heard.kind, Heard::Kind::failed);
    EXPECT_EQ (heard.text, "200");

    ASSERT_TRUE (server.waitForFinishedExchanges (1));
    const auto exchange = server.getFinishedExchanges().front();
    EXPECT_TRUE (exchange.clientHungUp);
    EXPECT_LT (exchange.bodyBytesSent, hugeSize);
}

TEST_F (AsyncUrlTest, NoConnectionFailsWithZeroAndReplacesAnEarlierText)
{
    server.route ("/version", Reply::text (200, "1.1.1"));
    AsyncUrl fetcher (UrlTestSupport::answeringServerOptions());

    EXPECT_EQ (fetchOnce (fetcher, address ("/version")).text, "1.1.1");

    const juce::URL refused ("http://127.0.0.1:" + juce::String (LoopbackHttpServer::findClosedPort()) + "/version");
    const auto heard = fetchOnce (fetcher, refused);
    EXPECT_EQ (heard.kind, Heard::Kind::failed);
    EXPECT_EQ (heard.text, "0");
    EXPECT_EQ (fetcher.getStatusCode(), 0);
    EXPECT_TRUE (fetcher.getResultText().isEmpty());
}

TEST_F (AsyncUrlTest, ARequestWhileOneRunsIsDropped)
{
    server.route ("/slow", Reply::heldUntilReleased (200, "1.2.0"));
    server.route ("/other", Reply::text (200, "9.9.9"));
    AsyncUrl fetcher (UrlTestSupport::answeringServerOptions());
    RecordingListener listener;
    fetcher.addListener (&listener);

    ASSERT_TRUE (fetcher.requestText (address ("/slow")));
    ASSERT_TRUE (server.waitForRequests (1));
    EXPECT_TRUE (fetcher.isBusy());
    EXPECT_FALSE (fetcher.requestText (address ("/other")));

    server.release();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! listener.heard.empty(); }));
    drainMessages();

    ASSERT_EQ (listener.heard.size(), 1u);
    EXPECT_EQ (listener.heard[0].text, "1.2.0");
    EXPECT_EQ (server.getRequestCount(), 1u);

    // Once the first is done, the next request goes out.
    ASSERT_TRUE (fetcher.requestText (address ("/other")));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return listener.heard.size() == 2; }));
    EXPECT_EQ (listener.heard[1].text, "9.9.9");
}

TEST_F (AsyncUrlTest, ListenersAreCalledLastAddedFirstAndMayLeaveDuringTheCall)
{
    server.route ("/version", Reply::text (200, "1.1.1"));
    AsyncUrl fetcher (UrlTestSupport::answeringServerOptions());
    std::vector<juce::String> order;
    RecordingListener first (&order, "first"), second (&order, "second"), third (&order, "third");

    fetcher.addListener (&first);
    fetcher.addListener (&second);
    fetcher.addListener (&third);
    fetcher.addListener (&second); // already there
    fetcher.addListener (nullptr);
    std::optional<bool> requestedFromInside;
    second.onHeard = [&]
    {
        fetcher.removeListener (&second);
        requestedFromInside = fetcher.requestText (address ("/version")); // dropped: the request still runs
    };

    ASSERT_TRUE (fetcher.requestText (address ("/version")));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! first.heard.empty(); }));
    EXPECT_EQ (order, (std::vector<juce::String> { "third", "second", "first" }));
    EXPECT_EQ (requestedFromInside, std::optional<bool> (false));

    // Seen from the message thread, the request is over once its listeners have heard of it.
    EXPECT_FALSE (fetcher.isBusy());

    // The listener that left hears nothing more.
    ASSERT_TRUE (fetcher.requestText (address ("/version")));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return first.heard.size() == 2; }));
    EXPECT_EQ (second.heard.size(), 1u);
    EXPECT_EQ (third.heard.size(), 2u);
}

TEST_F (AsyncUrlTest, ProgressRunsUpToTheWholeReply)
{
    server.route ("/long", Reply::text (200, std::string (50000, '1')));
    AsyncUrl fetcher (UrlTestSupport::answeringServerOptions());
    RecordingListener listener;
    fetcher.addListener (&listener);

    ASSERT_TRUE (fetcher.requestText (address ("/long")));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! listener.heard.empty(); }));

    const auto progress = listener.getProgress();
    ASSERT_FALSE (progress.empty());
    EXPECT_FLOAT_EQ (progress.back(), 1.0f);
    EXPECT_TRUE (std::is_sorted (progress.begin(), progress.end()));
    EXPECT_GT (progress.front(), 0.0f);
}

TEST_F (AsyncUrlTest, StopEndsAFetchTheServerNeverAnswersWithoutKillingTheThread)
{
    server.route ("/never", Reply::neverAnswering());
    server.route ("/version", Reply::text (200, "1.1.1"));

    // A time-out far beyond the stop's limit: only the abort can end the fetch in time.
    AsyncUrl::Options patient;
    patient.connectionTimeoutMs = UrlTestSupport::beyondTheHangBoundMs();
    AsyncUrl fetcher (patient);
    RecordingListener listener;
    fetcher.addListener (&listener);

    ASSERT_TRUE (fetcher.requestText (address ("/never")));
    ASSERT_TRUE (server.waitForRequests (1));

    const int overrunsBefore = AsyncUrl::getStopsPastLimit();
    EXPECT_TRUE (fetcher.stop (WaitLimits::hangMs()));
    EXPECT_EQ (AsyncUrl::getStopsPastLimit(), overrunsBefore);
    EXPECT_FALSE (fetcher.isBusy());
    EXPECT_TRUE (fetcher.isAborted());
    EXPECT_EQ (fetcher.getCompletedRuns(), 1); // the run came to its end: not killed
    drainMessages();
    EXPECT_TRUE (listener.heard.empty());

    ASSERT_TRUE (server.waitForFinishedExchanges (1));
    EXPECT_TRUE (server.getFinishedExchanges().front().clientHungUp);

    // The abort stays until the next request, which clears it and works.
    ASSERT_TRUE (fetcher.requestText (address ("/version")));
    EXPECT_FALSE (fetcher.isAborted());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! listener.heard.empty(); }));
    EXPECT_EQ (listener.heard.front().text, "1.1.1");
}

TEST_F (AsyncUrlTest, AServerThatNeverAnswersFailsAtTheConnectionTimeOut)
{
    server.route ("/never", Reply::neverAnswering());
    AsyncUrl fetcher; // the default time-out, below the owners' stop limit

    const auto heard = fetchOnce (fetcher, address ("/never"));
    EXPECT_EQ (heard.kind, Heard::Kind::failed);
    EXPECT_EQ (heard.text, "0");
    EXPECT_FALSE (fetcher.isAborted());
}

TEST_F (AsyncUrlTest, TheDestructorStopsItsOwnThreadFirst)
{
    server.route ("/never", Reply::neverAnswering());
    AsyncUrl::Options patient;
    patient.connectionTimeoutMs = 20000;
    RecordingListener listener;
    const int stopsPastLimit = AsyncUrl::getStopsPastLimit();

    {
        AsyncUrl fetcher (patient);
        fetcher.addListener (&listener);
        ASSERT_TRUE (fetcher.requestText (address ("/never")));
        ASSERT_TRUE (server.waitForRequests (1));
    }

    EXPECT_EQ (AsyncUrl::getStopsPastLimit(), stopsPastLimit);

    drainMessages();
    EXPECT_TRUE (listener.heard.empty());
    ASSERT_TRUE (server.waitForFinishedExchanges (1));
    EXPECT_TRUE (server.getFinishedExchanges().front().clientHungUp);
}

TEST_F (AsyncUrlTest, FetchesOnlyWebAddressesAndLocalPictures)
{
    const juce::TemporaryFile picture (".png");
    ASSERT_TRUE (picture.getFile().replaceWithData (UrlTestSupport::pngPicture (2, 2).data(), UrlTestSupport::pngPicture (2, 2).size()));

    struct Case
    {
        juce::URL url;
        AsyncUrl::Mode mode;
        bool fetched;
    };

    const Case cases[] {
        { address ("/x"), AsyncUrl::Mode::text, true },
        { juce::URL ("https://www.sablemoorlabs.example/api/version.php"), AsyncUrl::Mode::text, false }, // the test guard
        { juce::URL ("http://127.0.0.1@www.sablemoorlabs.example/x"), AsyncUrl::Mode::text, false },
        { juce::URL (picture.getFile()), AsyncUrl::Mode::image, true },
        { juce::URL (picture.getFile()), AsyncUrl::Mode::text, false },
        { juce::URL ("file:///etc/hostname"), AsyncUrl::Mode::text, false },
        { juce::URL ("ftp://127.0.0.1/version"), AsyncUrl::Mode::text, false },
        { juce::URL ("gopher://127.0.0.1/version"), AsyncUrl::Mode::image, false },
        { juce::URL ("http://"), AsyncUrl::Mode::text, false },
        { juce::URL(), AsyncUrl::Mode::text, false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (AsyncUrl::isFetchableAddress (c.url, c.mode), c.fetched) << c.url.toString (true);
    }

    // Without the test programs' guard, the maker's address would be fetched.
    AsyncUrl::setAddressGuard (nullptr);
    EXPECT_TRUE (AsyncUrl::isFetchableAddress (juce::URL ("https://www.sablemoorlabs.example/api/version.php"), AsyncUrl::Mode::text));
    AsyncUrl::setAddressGuard (&AsyncUrl::isLoopbackAddress);

    AsyncUrl fetcher;
    EXPECT_FALSE (fetcher.requestText (juce::URL ("file:///etc/hostname")));
    EXPECT_FALSE (fetcher.isBusy());
    EXPECT_EQ (fetcher.getCompletedRuns(), 0);
}

TEST_F (AsyncUrlTest, PicturesAreDecodedOrFail)
{
    auto claimsHugeSize = UrlTestSupport::pngPicture (2, 2);
    const unsigned char hugeSide[] { 0x00, 0x01, 0x86, 0xa0 }; // 100000 px
    claimsHugeSize.replace (16, 4, reinterpret_cast<const char*> (hugeSide), 4);
    claimsHugeSize.replace (20, 4, reinterpret_cast<const char*> (hugeSide), 4);

    struct Case
    {
        const char* name;
        Reply reply;
        int width; // 0: a failure with the status text
        juce::String status;
    };

    const Case cases[] {
        { "png", Reply::bytes (UrlTestSupport::pngPicture (3, 2), "image/png"), 3, {} },
        { "jpeg", Reply::bytes (UrlTestSupport::jpegPicture (5, 4), "image/jpeg"), 5, {} },
        { "not a picture", Reply::bytes ("<html>hello</html>", "image/png"), 0, "200" },
        { "cut short", Reply::bytes (UrlTestSupport::pngPicture (64, 64).substr (0, 40), "image/png"), 0, "200" },
        { "claims a huge size", Reply::bytes (claimsHugeSize, "image/png"), 0, "200" },
        { "missing", Reply::text (404, "<html>gone</html>", "text/html"), 0, "404" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        server.route ("/picture", c.reply);
        AsyncUrl fetcher (UrlTestSupport::answeringServerOptions());
        const auto heard = fetchOnce (fetcher, address ("/picture"), AsyncUrl::Mode::image);

        if (c.width > 0)
        {
            ASSERT_EQ (heard.kind, Heard::Kind::image);
            EXPECT_EQ (heard.image.getWidth(), c.width);
        }
        else
        {
            EXPECT_EQ (heard.kind, Heard::Kind::failed);
            EXPECT_EQ (heard.text, c.status);
        }
    }
}

TEST_F (AsyncUrlTest, LocalPicturesAreReadFromTheirFile)
{
    const juce::TemporaryFile picture (".png");
    const auto bytes = UrlTestSupport::pngPicture (7, 3);
    ASSERT_TRUE (picture.getFile().replaceWithData (bytes.data(), bytes.size()));

    AsyncUrl fetcher;
    const auto heard = fetchOnce (fetcher, juce::URL (picture.getFile()), AsyncUrl::Mode::image);
    ASSERT_EQ (heard.kind, Heard::Kind::image);
    EXPECT_EQ (heard.image.getWidth(), 7);
    EXPECT_EQ (heard.image.getHeight(), 3);

    const auto missing = fetchOnce (fetcher, juce::URL (picture.getFile().getSiblingFile ("absent.png")), AsyncUrl::Mode::image);
    EXPECT_EQ (missing.kind, Heard::Kind::failed);
    EXPECT_EQ (missing.text, "0");
}

TEST_F (AsyncUrlTest, ALocalPictureThatIsNoFileFailsAtOnce)
{
    // A named pipe kept the url thread (and the editor's destruction, which
    // waits for it) for ever; /dev/urandom behind a link claims 0 bytes and never ends.
    const juce::File folder (TestDataFolder::makeFresh());
    AsyncUrl fetcher;

    for (const auto& c : SpecialFiles::cases())
    {
        SCOPED_TRACE (c.what);
        const auto path = folder.getNonexistentChildFile ("picture", ".png");
        ASSERT_TRUE (c.make (path, folder.getChildFile ("elsewhere")));
        const auto before = SpecialFiles::describe (path);

        const SpecialFiles::HangWatch watch ("Fetching a local picture that is a " + c.what);
        const auto heard = fetchOnce (fetcher, juce::URL (path), AsyncUrl::Mode::image);
        EXPECT_EQ (heard.kind, Heard::Kind::failed);
        EXPECT_EQ (SpecialFiles::describe (path), before);
    }
}

TEST (ImageProbe, ReadsTheDeclaredSizeOfPngJpegAndGif)
{
    const std::string gif ("GIF89a\x0c\x00\x22\x01rest", 14);
    const auto png = UrlTestSupport::pngPicture (31, 17);
    const auto jpeg = UrlTestSupport::jpegPicture (13, 29);

    struct Case
    {
        const char* name;
        std::string bytes;
        int width, height; // 0: no size
    };

    const Case cases[] {
        { "png", png, 31, 17 },
        { "jpeg", jpeg, 13, 29 },
        { "gif", gif, 12, 290 },
        { "png header cut short", png.substr (0, 20), 0, 0 },
        { "jpeg without a frame", jpeg.substr (0, 4), 0, 0 },
        { "text", "1.1.1", 0, 0 },
        { "nothing", "", 0, 0 },
    };

    for (const auto& c : cases)
    {
        const auto size = ImageProbe::declaredSize (c.bytes.data(), c.bytes.size());
        EXPECT_EQ (size.has_value(), c.width > 0) << c.name;

        if (size)
        {
            EXPECT_EQ (size->width, c.width) << c.name;
            EXPECT_EQ (size->height, c.height) << c.name;
        }
    }
}

TEST (PictureDecoder, DecodesGoodPicturesAndRefusesCorruptOnes)
{
    const auto png = UrlTestSupport::pngPicture (48, 32, juce::Colours::blue);
    const auto jpeg = UrlTestSupport::jpegPicture (40, 24, juce::Colours::blue);
    const std::string gif ("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00\x00"
                           ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02" "D\x01\x00;", 43);

    auto damagedPng = png;
    for (std::size_t i = 45; i < damagedPng.size() - 12; ++i)
        damagedPng[i] = char (damagedPng[i] ^ 0x5a);

    auto damagedJpeg = jpeg;
    for (std::size_t i = jpeg.size() / 2; i < damagedJpeg.size(); ++i)
        damagedJpeg[i] = char (0x00);

    struct Case
    {
        const char* name;
        std::string bytes;
        int maxSide;
        int width, height; // 0: refused
    };

    const Case cases[] {
        { "png", png, 8192, 48, 32 },
        { "jpeg", jpeg, 8192, 40, 24 },
        { "gif", gif, 8192, 1, 1 },
        { "png wider than allowed", png, 40, 0, 0 },
        { "png cut after its header", png.substr (0, 40), 8192, 0, 0 },
        { "png with damaged data", damagedPng, 8192, 0, 0 },
        { "jpeg cut after its header", jpeg.substr (0, 200), 8192, -1, -1 },
        { "jpeg with zeroed data", damagedJpeg, 8192, -1, -1 },
        { "text", "not a picture", 8192, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto image = PictureDecoder::decode (c.bytes.data(), c.bytes.size(), c.maxSide);

        if (c.width < 0) // libjpeg fills what is missing; all that matters is that it comes back
            continue;

        EXPECT_EQ (image.isValid(), c.width > 0);
        EXPECT_EQ (image.getWidth(), c.width);
        EXPECT_EQ (image.getHeight(), c.height);
    }

    const auto decodedPng = PictureDecoder::decode (png.data(), png.size(), 8192);
    EXPECT_EQ (decodedPng.getPixelAt (20, 10).getARGB(), juce::Colours::blue.getARGB());
}
