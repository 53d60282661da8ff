#include "HttpTestServers.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <string_view>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int kStartTimeoutMs = 10000;

void SendAll(int fd, const std::string& data)
{
    std::size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        sent += static_cast<std::size_t>(n);
    }
}

} // namespace

PythonHttpServer::PythonHttpServer(const std::filesystem::path& root)
{
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const std::string directory = root.string();
    const char* argv[] = {"python3", "-u",        "-m",          "http.server",     "0",
                          "--bind",  "127.0.0.1", "--directory", directory.c_str(), nullptr};
    const int rc = ::posix_spawnp(&m_pid, "python3", &actions, nullptr,
                                  const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
        m_pid = -1;
        ::close(out[0]);
        return;
    }
    // "Serving HTTP on 127.0.0.1 port 41234 (http://127.0.0.1:41234/) ..."
    std::string banner;
    pollfd readable{out[0], POLLIN, 0};
    while (banner.find(") ...") == std::string::npos && ::poll(&readable, 1, kStartTimeoutMs) > 0) {
        char buffer[256];
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        banner.append(buffer, static_cast<std::size_t>(n));
    }
    m_output = out[0];
    const std::size_t at = banner.find(" port ");
    if (at != std::string::npos)
        m_port = std::atoi(banner.c_str() + at + 6);
}

PythonHttpServer::~PythonHttpServer()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
    if (m_output >= 0)
        ::close(m_output);
}

std::string HttpResponse(int status, const std::string& reason,
                         const std::vector<std::string>& headerLines, const std::string& body)
{
    std::string text = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
    for (const std::string& line : headerLines)
        text += line + "\r\n";
    return text + "\r\n" + body;
}

std::string OkResponse(const std::string& body)
{
    return HttpResponse(200, "OK", {"Content-Length: " + std::to_string(body.size())}, body);
}

ScriptedHttpServer::ScriptedHttpServer(Script script) : m_script(std::move(script))
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listener < 0 ||
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 8) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(m_wake, O_CLOEXEC) != 0)
        return;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Serve(); });
}

ScriptedHttpServer::~ScriptedHttpServer()
{
    if (m_wake[1] >= 0) {
        const char stop = 's';
        (void)!::write(m_wake[1], &stop, 1);
    }
    if (m_thread.joinable())
        m_thread.join();
    for (int fd : {m_listener, m_wake[0], m_wake[1]}) {
        if (fd >= 0)
            ::close(fd);
    }
}

std::vector<std::string> ScriptedHttpServer::Requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

bool ScriptedHttpServer::WaitReadable(int fd) const
{
    pollfd fds[2] = {{fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
    while (::poll(fds, 2, -1) < 0) {
        if (errno != EINTR)
            return false;
    }
    return (fds[1].revents & POLLIN) == 0;
}

void ScriptedHttpServer::Serve()
{
    while (WaitReadable(m_listener)) {
        const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        Answer(connection);
        ::close(connection);
    }
}

void ScriptedHttpServer::Answer(int connection)
{
    std::string request;
    while (request.find("\r\n\r\n") == std::string::npos) {
        if (!WaitReadable(connection))
            return;
        char buffer[512];
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        request.append(buffer, static_cast<std::size_t>(n));
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back(request);
    }
    // "GET <path> HTTP/1.1"
    const std::size_t begin = request.find(' ') + 1;
    const std::string path = request.substr(begin, request.find(' ', begin) - begin);
    const ScriptedReply reply = m_script(path);
    if (reply.answer) {
        SendAll(connection, reply.bytes);
        if (reply.tail)
            SendAll(connection, *reply.tail);
    }
    if (!reply.answer || reply.keepOpen) {
        char sink[512];
        while (WaitReadable(connection) && ::recv(connection, sink, sizeof sink, 0) > 0) {
        }
    }
}
