#pragma once
// A time server on 127.0.0.1 (an ephemeral port) that answers each request with what the test
// asks for: a good reply at a given time, a broken one, a late one, one from another port, or
// nothing. Runs on its own thread until destroyed.
#include "platform/net/ntp_packet.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine::test {

class NtpResponder {
public:
    struct Reply {
        std::vector<uint8_t> bytes; // empty: no answer
        std::chrono::milliseconds delay{0};
        bool fromOtherPort = false;
    };
    using Handler = std::function<Reply(const ntp::Packet& request)>;

    // NTP seconds (since 1900) of a Unix time.
    static constexpr uint64_t kUnixToNtp = 2'208'988'800ULL;
    // 2026-06-01 00:00 UTC, in NTP seconds.
    static constexpr uint32_t kToday = static_cast<uint32_t>(1'780'272'000ULL + kUnixToNtp);

    // A well-formed server reply to `request`: version 4, server mode, stratum 2, originate =
    // the request's transmit time, transmit = `seconds` + `fraction` / 2^32.
    static std::vector<uint8_t> GoodReply(const ntp::Packet& request, uint32_t seconds,
                                          uint32_t fraction = 0) {
        std::vector<uint8_t> reply(ntp::kPacketSize, 0);
        reply[0] = 0x24; // leap 0, version 4, mode 4
        reply[1] = 2;
        for (int i = 0; i < 8; ++i)
            reply[24 + i] = request[40 + i];
        Put(reply, 32, seconds); // receive time, as a server sets it
        Put(reply, 40, seconds);
        Put(reply, 44, fraction);
        return reply;
    }
    static void Put(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
    }

    explicit NtpResponder(Handler handler) : handler_(std::move(handler)) {
        socket_ = Bind(&port_);
        other_ = Bind(&otherPort_);
        thread_ = std::thread([this] { Serve(); });
    }
    // Answers every request with a good reply at the time `seconds()` gives then.
    static Handler At(std::function<uint32_t()> seconds) {
        return [seconds](const ntp::Packet& r) { return Reply{GoodReply(r, seconds())}; };
    }
    ~NtpResponder() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        stopped_.notify_all();
        thread_.join();
        ::close(socket_);
        ::close(other_);
    }
    NtpResponder(const NtpResponder&) = delete;
    NtpResponder& operator=(const NtpResponder&) = delete;

    uint16_t Port() const { return port_; }
    int Requests() const { return requests_.load(); }
    std::vector<ntp::Packet> Received() const {
        std::lock_guard lock(mutex_);
        return received_;
    }

private:
    static int Bind(uint16_t* port) {
        int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t size = sizeof(address);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
        *port = ntohs(address.sin_port);
        return fd;
    }

    void Serve() {
        while (!stop_) {
            pollfd ready{socket_, POLLIN, 0};
            if (::poll(&ready, 1, 20) <= 0) continue;
            uint8_t buffer[512];
            sockaddr_in from{};
            socklen_t size = sizeof(from);
            ssize_t n = ::recvfrom(socket_, buffer, sizeof(buffer), 0,
                                   reinterpret_cast<sockaddr*>(&from), &size);
            if (n != static_cast<ssize_t>(ntp::kPacketSize)) continue;
            ntp::Packet request{};
            std::copy(buffer, buffer + ntp::kPacketSize, request.begin());
            {
                std::lock_guard lock(mutex_);
                received_.push_back(request);
            }
            ++requests_;
            Reply reply = handler_(request);
            if (reply.delay.count() > 0) {
                // A held reply is given up when the responder goes.
                std::unique_lock lock(mutex_);
                if (stopped_.wait_for(lock, reply.delay, [this] { return stop_.load(); })) break;
            }
            if (reply.bytes.empty()) continue;
            ::sendto(reply.fromOtherPort ? other_ : socket_, reply.bytes.data(), reply.bytes.size(),
                     0, reinterpret_cast<sockaddr*>(&from), size);
        }
    }

    Handler handler_;
    int socket_ = -1;
    int other_ = -1;
    uint16_t port_ = 0;
    uint16_t otherPort_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    std::vector<ntp::Packet> received_;
    std::thread thread_;
};

} // namespace engine::test
