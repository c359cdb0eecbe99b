#include "tests/common/LoopbackHttpServer.h"
#include "tests/common/WaitLimits.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace
{
constexpr std::size_t maxRequestBytes = 64 * 1024;

int openLoopbackSocket (int& boundPort)
{
    const int fd = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);

    if (fd < 0)
        throw std::runtime_error ("no socket");

    const int yes = 1;
    ::setsockopt (fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof (yes));

    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    address.sin_port = 0;

    socklen_t length = sizeof (address);

    if (::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0
        || ::getsockname (fd, reinterpret_cast<sockaddr*> (&address), &length) != 0)
    {
        ::close (fd);
        throw std::runtime_error ("cannot bind to 127.0.0.1");
    }

    boundPort = ntohs (address.sin_port);
    return fd;
}

const char* reasonPhrase (int status)
{
    switch (status)
    {
        case 200: return "OK";
        case 204: return "No Content";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        default:  return "Status";
    }
}

bool sendAll (int socket, const char* data, std::size_t size)
{
    while (size > 0)
    {
        const auto sent = ::send (socket, data, size, MSG_NOSIGNAL);

        if (sent <= 0)
            return false;

        data += sent;
        size -= (std::size_t) sent;
    }

    return true;
}
} // namespace

//==============================================================================
LoopbackHttpServer::Reply LoopbackHttpServer::Reply::text (int status, std::string body, std::string contentType)
{
    Reply reply;
    reply.status = status;
    reply.body = std::move (body);
    reply.contentType = std::move (contentType);
    return reply;
}

LoopbackHttpServer::Reply LoopbackHttpServer::Reply::bytes (std::string data, std::string contentType)
{
    return text (200, std::move (data), std::move (contentType));
}

LoopbackHttpServer::Reply LoopbackHttpServer::Reply::huge (std::size_t numBytes)
{
    Reply reply;
    reply.hugeBodyBytes = numBytes;
    return reply;
}

LoopbackHttpServer::Reply LoopbackHttpServer::Reply::neverAnswering()
{
    Reply reply;
    reply.kind = Kind::neverAnswer;
    return reply;
}

LoopbackHttpServer::Reply LoopbackHttpServer::Reply::heldUntilReleased (int status, std::string body)
{
    auto reply = text (status, std::move (body));
    reply.kind = Kind::held;
    return reply;
}

//==============================================================================
LoopbackHttpServer::LoopbackHttpServer()
{
    listenSocket = openLoopbackSocket (port);

    if (::listen (listenSocket, 16) != 0 || ::pipe2 (wakePipe, O_CLOEXEC) != 0)
        throw std::runtime_error ("cannot listen on 127.0.0.1");

    acceptor = std::thread ([this] { acceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        stopping = true;
    }

    changed.notify_all();
    // Never read, so every poll on it sees it readable from now on.
    (void) ::write (wakePipe[1], "x", 1);
    acceptor.join();

    for (auto& connection : connections)
        connection.join();

    ::close (listenSocket);
    ::close (wakePipe[0]);
    ::close (wakePipe[1]);
}

std::string LoopbackHttpServer::url (const std::string& pathAndQuery) const
{
    return "http://127.0.0.1:" + std::to_string (port) + pathAndQuery;
}

void LoopbackHttpServer::route (const std::string& path, Reply reply)
{
    const std::lock_guard<std::mutex> lock (mutex);
    routes[path] = std::move (reply);
}

void LoopbackHttpServer::release()
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        released = true;
    }

    changed.notify_all();
}

bool LoopbackHttpServer::waitForRequests (std::size_t count)
{
    std::unique_lock<std::mutex> lock (mutex);
    return changed.wait_for (lock, WaitLimits::hang(), [&] { return targets.size() >= count; });
}

bool LoopbackHttpServer::waitForFinishedExchanges (std::size_t count)
{
    std::unique_lock<std::mutex> lock (mutex);
    return changed.wait_for (lock, WaitLimits::hang(), [&] { return finished.size() >= count; });
}

std::size_t LoopbackHttpServer::getRequestCount() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return targets.size();
}

std::vector<LoopbackHttpServer::Exchange> LoopbackHttpServer::getFinishedExchanges() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return finished;
}

std::vector<std::string> LoopbackHttpServer::getTargets() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return targets;
}

int LoopbackHttpServer::findClosedPort()
{
    int freePort = 0;
    ::close (openLoopbackSocket (freePort));
    return freePort;
}

//==============================================================================
void LoopbackHttpServer::acceptLoop()
{
    for (;;)
    {
        pollfd fds[2] { { listenSocket, POLLIN, 0 }, { wakePipe[0], POLLIN, 0 } };

        if (::poll (fds, 2, -1) < 0 || (fds[1].revents & POLLIN) != 0)
            return;

        const int client = ::accept4 (listenSocket, nullptr, nullptr, SOCK_CLOEXEC);

        if (client < 0)
            continue;

        const std::lock_guard<std::mutex> lock (mutex);
        connections.emplace_back ([this, client] { serve (client); });
    }
}

void LoopbackHttpServer::serve (int socket)
{
    Exchange exchange;

    if (readRequest (socket, exchange))
    {
        const auto reply = replyFor (exchange.target);

        if (reply.kind == Reply::Kind::neverAnswer)
            waitForHangUpOrStop (socket, exchange);
        else
        {
            if (reply.kind == Reply::Kind::held)
                waitForRelease();

            sendReply (socket, reply, exchange);
        }
    }

    finish (socket, exchange);
}

bool LoopbackHttpServer::readRequest (int socket, Exchange& exchange)
{
    std::string request;
    char buffer[4096];

    while (request.find ("\r\n\r\n") == std::string::npos && request.size() < maxRequestBytes)
    {
        const auto received = ::recv (socket, buffer, sizeof (buffer), 0);

        if (received <= 0)
            return false;

        request.append (buffer, (std::size_t) received);
    }

    const auto firstLine = request.substr (0, request.find ("\r\n"));
    const auto space1 = firstLine.find (' ');
    const auto space2 = firstLine.find (' ', space1 + 1);

    if (space1 == std::string::npos || space2 == std::string::npos)
        return false;

    exchange.method = firstLine.substr (0, space1);
    exchange.target = firstLine.substr (space1 + 1, space2 - space1 - 1);

    {
        const std::lock_guard<std::mutex> lock (mutex);
        targets.push_back (exchange.target);
    }

    changed.notify_all();
    return true;
}

LoopbackHttpServer::Reply LoopbackHttpServer::replyFor (const std::string& target) const
{
    const auto path = target.substr (0, target.find ('?'));
    const std::lock_guard<std::mutex> lock (mutex);
    const auto found = routes.find (path);

    if (found == routes.end())
        return Reply::text (404, "<html><body>Not found</body></html>", "text/html");

    return found->second;
}

void LoopbackHttpServer::sendReply (int socket, const Reply& reply, Exchange& exchange)
{
    const auto bodySize = reply.hugeBodyBytes > 0 ? reply.hugeBodyBytes : reply.body.size();
    const auto header = "HTTP/1.1 " + std::to_string (reply.status) + " " + reasonPhrase (reply.status) + "\r\n"
                      + "Content-Type: " + reply.contentType + "\r\n"
                      + "Content-Length: " + std::to_string (bodySize) + "\r\n"
                      + "Connection: close\r\n\r\n";

    if (! sendAll (socket, header.data(), header.size()))
    {
        exchange.clientHungUp = true;
        return;
    }

    if (reply.hugeBodyBytes == 0)
    {
        exchange.clientHungUp = ! sendAll (socket, reply.body.data(), reply.body.size());
        exchange.bodyBytesSent = exchange.clientHungUp ? 0 : reply.body.size();
        return;
    }

    const std::string chunk (64 * 1024, '7');

    while (exchange.bodyBytesSent < bodySize)
    {
        const auto size = std::min (chunk.size(), bodySize - exchange.bodyBytesSent);

        if (! sendAll (socket, chunk.data(), size))
        {
            exchange.clientHungUp = true;
            return;
        }

        exchange.bodyBytesSent += size;
    }
}

void LoopbackHttpServer::waitForHangUpOrStop (int socket, Exchange& exchange)
{
    char buffer[256];

    for (;;)
    {
        pollfd fds[2] { { socket, POLLIN, 0 }, { wakePipe[0], POLLIN, 0 } };

        if (::poll (fds, 2, -1) < 0 || (fds[1].revents & POLLIN) != 0)
            return;

        if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0 && ::recv (socket, buffer, sizeof (buffer), 0) <= 0)
        {
            exchange.clientHungUp = true;
            return;
        }
    }
}

void LoopbackHttpServer::waitForRelease()
{
    std::unique_lock<std::mutex> lock (mutex);
    changed.wait (lock, [this] { return released || stopping; });
}

void LoopbackHttpServer::finish (int socket, const Exchange& exchange)
{
    ::shutdown (socket, SHUT_RDWR);
    ::close (socket);

    {
        const std::lock_guard<std::mutex> lock (mutex);
        finished.push_back (exchange);
    }

    changed.notify_all();
}
