// Web requests and the blocking client refuse a server whose certificate no trusted authority
// signed: a loopback HTTPS server with a self-signed certificate made for this run.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

#include <curl/curl.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "engine/core/Engine.h"
#include "engine/core/Player.h"
#include "engine/web/HttpClient.h"
#include "engine/web/LoopbackServer.h"
#include "engine/web/WebForm.h"
#include "engine/web/WebRequest.h"
#include "engine/web/WebTypes.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// An EC key and a self-signed certificate for 127.0.0.1 and localhost, valid for an hour,
// written as PEM files to a folder of their own.
struct SelfSignedCertificate {
  fs::path dir, certFile, keyFile;
  // Empty when both files were written; SetUp asserts this before it starts the server.
  std::string error;

  SelfSignedCertificate() {
    // The process id and the test's name keep parallel runs and tests apart. current_test_info()
    // is null outside a running test, so this type can only be built inside one.
    dir = fs::temp_directory_path() / ("mm_tls_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier process with the same id may have left behind.
    fs::remove_all(dir);
    fs::create_directories(dir);
    certFile = dir / "cert.pem";
    keyFile = dir / "key.pem";
    // Runs last, since it needs the two paths and the folder.
    error = Make();
  }
  ~SelfSignedCertificate() { fs::remove_all(dir); }

 private:
  // Returns an empty string on success, otherwise the step that failed. The key and the
  // certificate sit in unique_ptrs, so the early returns free them too.
  std::string Make() {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    if (!key) return "cannot make a key";
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
    X509* x = cert.get();
    // The field counts from zero, so 2 means X.509 version 3, the version that allows extensions.
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
    // Starts a minute in the past, so a small clock difference cannot make the certificate not yet
    // valid; it ends 3600 s from now.
    X509_gmtime_adj(X509_getm_notBefore(x), -60);
    X509_gmtime_adj(X509_getm_notAfter(x), 3600);
    X509_set_pubkey(x, key.get());
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    // Subject and issuer are the same name, which together with signing by its own key makes the
    // certificate self-signed.
    X509_set_issuer_name(x, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The certificate is passed as both issuer and subject, since it plays both parts when the
    // extensions are built.
    X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
    // CA:TRUE lets a client name this certificate as its own trust anchor. The alternative names
    // cover both hosts the tests use, so a refusal cannot be put down to a name that does not
    // match.
    for (auto [nid, value] : {std::pair{NID_basic_constraints, "critical,CA:TRUE"},
                              std::pair{NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1"}}) {
      X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
      if (!ext) return "cannot make an extension";
      X509_add_ext(x, ext, -1);
      // X509_add_ext stores a copy, so the extension made here must still be freed.
      X509_EXTENSION_free(ext);
    }
    // Signing comes after every field and extension is set, because the signature covers them all;
    // a later change would make it invalid.
    if (X509_sign(x, key.get(), EVP_sha256()) <= 0) return "cannot sign";
    // Succeeds only if the file opened and the writer returned 1. The BIO is closed when the
    // lambda returns, so the file is complete before the server loads it.
    auto write = [](const fs::path& path, const std::function<int(BIO*)>& out) {
      std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_file(path.c_str(), "w"), BIO_free);
      return bio && out(bio.get()) == 1;
    };
    if (!write(keyFile, [&](BIO* b) { return PEM_write_bio_PrivateKey(b, key.get(), nullptr, nullptr, 0, nullptr, nullptr); }))
      return "cannot write the key";
    if (!write(certFile, [&](BIO* b) { return PEM_write_bio_X509(b, x); })) return "cannot write the certificate";
    return {};
  }
};

// A cpp-httplib HTTPS server on an OS-chosen loopback port, on its own thread.
class TlsServer {
 public:
  // SSLServer loads both PEM files in its constructor, so the certificate must already be on disk.
  TlsServer(const SelfSignedCertificate& cert) : server(cert.certFile.c_str(), cert.keyFile.c_str()) {
    server.Get("/secret", [](const httplib::Request&, httplib::Response& res) { res.set_content("secret", "text/plain"); });
  }
  ~TlsServer() {
    server.stop();
    // Start may have returned before it made a thread, hence the check. A thread that is still
    // joinable when destroyed would end the program.
    if (thread_.joinable()) thread_.join();
  }
  bool Start() {
    // False when the certificate or key could not be loaded; the fixture's assertion then stops
    // the test.
    if (!server.is_valid()) return false;
    port_ = server.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return false;
    thread_ = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::yield();
    return true;
  }
  // The host is a parameter because the tests reach this one server under both names in its
  // certificate.
  std::string Url(const std::string& host, const std::string& path) const {
    return "https://" + host + ":" + std::to_string(port_) + path;
  }

  httplib::SSLServer server;

 private:
  int port_ = 0;
  std::thread thread_;
};

class TlsVerifyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(cert.error, "");
    ASSERT_TRUE(tls.Start());
    RegisterWebTypes();
    // A plain server that sends its callers on to the HTTPS one.
    plain.server.Get("/hop", [this](const httplib::Request&, httplib::Response& res) {
      // The target is built when a request comes in, by which time tls has its port.
      res.status = 302;
      res.set_header("Location", tls.Url("127.0.0.1", "/secret"));
    });
    plain.Start();
  }

  bool StepUntilDone(const std::shared_ptr<WebRequest>& r) {
    // Allows up to 2000 frames with 2 ms between them, so about 4 s or more, before the caller's
    // assertion fails.
    for (int i = 0; i < 2000 && !r->isDone(); ++i) {
      player.Step(1.0 / 30);
      if (!r->isDone()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return r->isDone();
  }

  // What the blocking client got for one URL.
  struct Fetched {
    http::Result result;
    int headerCalls = 0;
    std::string body;
  };
  Fetched ClientGet(const std::string& url, const http::GetOptions& options = {}) {
    Fetched f;
    http::Client client;
    f.result = client.Get(
        url, options, [&](long, int64_t) { ++f.headerCalls; },
        [&](std::span<const uint8_t> block) {
          f.body.append(reinterpret_cast<const char*>(block.data()), block.size());
          return true;
        });
    return f;
  }

  // Must stay above tls, whose constructor reads the files this one writes; the folder is then
  // also removed after the server has stopped.
  SelfSignedCertificate cert;
  TlsServer tls{cert};
  web_test::LoopbackServer plain;
  Engine engine;
  Player player{engine};
};

// Looks for two words, not a whole message, so the web request and the blocking client may word
// their errors differently. The match is case sensitive.
bool NamesTheCertificate(const std::string& error) {
  return error.find("SSL") != std::string::npos && error.find("certificate") != std::string::npos;
}

// The server and its certificate are sound: a client that trusts this one certificate gets the
// body. So a refusal below is the certificate check and nothing else.
TEST_F(TlsVerifyTest, TheServerAnswersAClientThatTrustsItsCertificate) {
  std::string body;
  CURL* easy = curl_easy_init();
  ASSERT_NE(easy, nullptr);
  std::string url = tls.Url("127.0.0.1", "/secret");
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  // Makes this one certificate the trusted authority for the transfer, in place of the default
  // bundle.
  curl_easy_setopt(easy, CURLOPT_CAINFO, cert.certFile.c_str());
  // The plus turns the lambda into a plain function pointer, which a variadic call like
  // curl_easy_setopt needs. Returning size * n tells curl that all the bytes were taken; another
  // count would end the transfer with an error.
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t n, void* user) {
    static_cast<std::string*>(user)->append(data, size * n);
    return size * n;
  });
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
  CURLcode code = curl_easy_perform(easy);
  curl_easy_cleanup(easy);
  EXPECT_EQ(code, CURLE_OK) << curl_easy_strerror(code);
  EXPECT_EQ(body, "secret");
}

TEST_F(TlsVerifyTest, WebRequestsRefuseASelfSignedServerWithAClearErrorAndNoBody) {
  WebForm form;
  form.AddField("a", "1");
  std::vector<std::shared_ptr<WebRequest>> requests = {
      WebRequest::Get(tls.Url("127.0.0.1", "/secret")),
      WebRequest::Get(tls.Url("localhost", "/secret")),  // the name the certificate carries changes nothing
      WebRequest::Post(tls.Url("127.0.0.1", "/secret"), form),
      WebRequest::GetTexture(tls.Url("127.0.0.1", "/secret")),
      WebRequest::Get(plain.Url("/hop")),  // a redirect from plain HTTP is checked as well
  };
  int completed = 0;
  for (auto& r : requests) r->completed += [&] { ++completed; };
  for (auto& r : requests) {
    ASSERT_TRUE(StepUntilDone(r)) << r->url();
    EXPECT_TRUE(NamesTheCertificate(r->error())) << r->url() << ": " << r->error();
    EXPECT_TRUE(r->bytes().empty()) << r->url();
    EXPECT_EQ(r->text(), "") << r->url();
    EXPECT_NE(r->responseCode(), 200) << r->url();  // the redirect's own 302 may stand
  }
  // A refused handshake still has to raise completed: five requests, five calls.
  EXPECT_EQ(completed, static_cast<int>(requests.size()));
  // This one went straight to HTTPS, so no response arrived and the code stays 0, whereas the
  // redirected request had a 302 first.
  EXPECT_EQ(requests[0]->responseCode(), 0);
}

TEST_F(TlsVerifyTest, TheBlockingClientRefusesASelfSignedServerWithAClearErrorAndNoBody) {
  // Added to show that a resumed download passes through the same check as a whole one.
  http::GetOptions ranged;
  ranged.rangeFrom = 2;
  ranged.blockSize = 1024;
  struct Case {
    std::string url;
    http::GetOptions options;
  };
  for (const Case& c : {Case{tls.Url("127.0.0.1", "/secret"), {}}, Case{tls.Url("localhost", "/secret"), {}},
                        Case{tls.Url("127.0.0.1", "/secret"), ranged}, Case{plain.Url("/hop"), {}}}) {
    Fetched f = ClientGet(c.url, c.options);
    EXPECT_FALSE(f.result.ok()) << c.url;
    EXPECT_TRUE(NamesTheCertificate(f.result.error)) << c.url << ": " << f.result.error;
    // Holds for the redirect as well: its 302 is not passed to the header callback.
    EXPECT_EQ(f.headerCalls, 0) << c.url;
    EXPECT_EQ(f.body, "") << c.url;
  }
}

}  // namespace
