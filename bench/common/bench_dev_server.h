#pragma once

#include <nlohmann/json.hpp>

#include <QProcess>
#include <QString>

#include <string>

namespace httplib {
class Client;
}

// The real development server process on a data file of its own, with one school and its
// administrator, whose token the benchmark's requests bear.
class BenchDevServer {
public:
    using Json = nlohmann::ordered_json;

    BenchDevServer(const QString& program, const QString& dataFile, const std::string& school);
    ~BenchDevServer();
    BenchDevServer(const BenchDevServer&) = delete;
    BenchDevServer& operator=(const BenchDevServer&) = delete;

    int port() const { return m_port; }
    const std::string& token() const { return m_token; }

    // A client with waits long enough for the largest sends.
    static httplib::Client clientOf(int port);
    // The answer of a POST that must succeed; throws otherwise.
    static Json post(int port, const std::string& path, const std::string& body, const std::string& token = std::string());
    // The answer's text, unread; throws as post does.
    static std::string postText(int port, const std::string& path, const std::string& body, const std::string& token = std::string());

private:
    void seed(const std::string& school);

    int m_port;
    QProcess m_process;
    std::string m_token;
};
