#pragma once

#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A minimal HTTP/1.1 server on 127.0.0.1 (a free port picked by the system)
// for the tests of everything that goes online: nothing ever leaves the
// machine. Each path answers with a scripted reply; unknown paths answer 404.
// Every connection is served on its own thread and closed after one reply.
//
// A reply may hold back: "never answer" reads the request and then keeps the
// connection open without a byte until the client hangs up or the server
// stops; "held" answers only after release(). A huge reply streams its body
// until the client stops reading.
//
// Thread-safe; the destructor stops and joins every thread.
class LoopbackHttpServer
{
public:
    struct Reply
    {
        enum class Kind
        {
            normal,
            neverAnswer,
            held
        };

        int status = 200;
        std::string body;
        std::string contentType = "text/plain; charset=utf-8";
        Kind kind = Kind::normal;
        // When non-zero, the body is this many bytes of '7' (announced in Content-Length).
        std::size_t hugeBodyBytes = 0;

        static Reply text (int status, std::string body, std::string contentType = "text/plain; charset=utf-8");
        static Reply bytes (std::string data, std::string contentType);
        static Reply huge (std::size_t numBytes);
        static Reply neverAnswering();
        static Reply heldUntilReleased (int status, std::string body);
    };

    // What one connection saw.
    struct Exchange
    {
        std::string method;
        std::string target; // path and query as sent, e.g. "/api/version.php?p=KVL%20Brackwater"
        std::size_t bodyBytesSent = 0;
        bool clientHungUp = false; // the client closed before the reply was complete
    };

    LoopbackHttpServer();
    ~LoopbackHttpServer();

    int getPort() const noexcept { return port; }
    // "http://127.0.0.1:<port>" followed by the path.
    std::string url (const std::string& pathAndQuery) const;

    // The reply for a path (without the query).
    void route (const std::string& path, Reply reply);

    // Lets every held reply go, now and later.
    void release();

    // Waits until this many requests have arrived (or the generous safety
    // limit passed; then false).
    bool waitForRequests (std::size_t count);
    // Waits until this many connections have ended.
    bool waitForFinishedExchanges (std::size_t count);

    std::size_t getRequestCount() const;
    std::vector<Exchange> getFinishedExchanges() const;
    std::vector<std::string> getTargets() const;

    // A port on 127.0.0.1 where nothing listens (connections are refused).
    static int findClosedPort();

private:
    void acceptLoop();
    void serve (int socket);
    Reply replyFor (const std::string& target) const;
    bool readRequest (int socket, Exchange& exchange);
    void sendReply (int socket, const Reply& reply, Exchange& exchange);
    void waitForHangUpOrStop (int socket, Exchange& exchange);
    void waitForRelease();
    void finish (int socket, const Exchange& exchange);

    int listenSocket = -1;
    int port = 0;
    int wakePipe[2] { -1, -1 };

    mutable std::mutex mutex;
    std::condition_variable changed;
    std::map<std::string, Reply> routes;
    std::vector<std::string> targets;
    std::vector<Exchange> finished;
    std::vector<std::thread> connections;
    bool released = false;
    bool stopping = false;

    std::thread acceptor;
};
