#include "shell/embedded_files.h"

#include <gtest/gtest.h>

#include <random>

#include "shell/content_policy.h"
#include "support/fixture_table.h"

namespace zelmo::shell {
namespace {

std::string random_bytes(std::size_t n) {
    std::mt19937 gen(42);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(gen());
    return s;
}

const std::string index_html = "<!doctype html><title>ZELMO Intern</title>";
const std::string main_js = "console.log('main');";
const std::string incompressible = random_bytes(20000);

test::fixture_table& table() {
    static test::fixture_table t({
        {"/index.html", index_html},
        {"/assets/index-BrLN-WNy.js", main_js},
        {"/assets/Lysbilde1.PNG", "slide"},
        {"/images/pronav-v200s/setup/port-a.png", "port-a"},
        {"/downloads/archive.zip", incompressible},
        {"/guide.html", "guide"},
        {"/docs/index.html", "docs index"},
        {"/broken.txt", "this stream will not decode"},
    });
    return t;
}

std::string as_text(const std::vector<std::uint8_t>& v) { return {v.begin(), v.end()}; }

TEST(EmbeddedFiles, ServesPathsWithTheirFallbacks) {
    embedded_files files(table().data());
    struct row {
        std::string path, key;
    };
    const row rows[] = {
        {"", "/index.html"},
        {"/", "/index.html"},
        {"/index.html", "/index.html"},
        {"/index", "/index.html"},                     // ".html" fallback
        {"/assets/", "/index.html"},                   // trailing "/" dropped, "assets" names nothing
        {"/Assets/index-BrLN-WNy.js", "/index.html"},  // keys keep their letter case
        {"/assets/index-BrLN-WNy.js", "/assets/index-BrLN-WNy.js"},
        {"/images/pronav-v200s/setup/port%2Da.png", "/images/pronav-v200s/setup/port-a.png"},
        {"/guide", "/guide.html"},
        {"/docs", "/docs/index.html"},  // "/index.html" fallback
        {"/docs/", "/docs/index.html"},
        {"/nothing/here.js", "/index.html"},
    };
    for (const auto& r : rows) {
        auto served = files.serve(r.path);
        ASSERT_TRUE(served) << r.path;
        EXPECT_EQ(served->key, r.key) << "path " << r.path;
    }
}

TEST(EmbeddedFiles, ReturnsPlainBytesEvenWhenTheStreamGrew) {
    embedded_files files(table().data());
    auto bytes = files.lookup("/downloads/archive.zip");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(as_text(*bytes), incompressible);
    EXPECT_EQ(as_text(*files.lookup("/index.html")), index_html);
    EXPECT_FALSE(files.lookup("/INDEX.HTML"));
}

TEST(EmbeddedFiles, BrokenStreamCountsAsMissing) {
    test::fixture_table t({{"/index.html", index_html}, {"/broken.txt", "some text that compresses"}});
    t.corrupt("/broken.txt");
    embedded_files files(t.data());
    EXPECT_FALSE(files.lookup("/broken.txt"));
    auto served = files.serve("/broken.txt");
    ASSERT_TRUE(served);
    EXPECT_EQ(served->key, "/index.html");
}

TEST(EmbeddedFiles, ALargeFileReadsInPiecesAsItIsWhole) {
    const std::string large = random_bytes(embedded_files::large_stored_size + 999);
    test::fixture_table t({{"/index.html", index_html}, {"/assets/model.obj", large}});
    embedded_files files(t.data());
    EXPECT_FALSE(files.open_large("/index.html"));  // small: served whole
    EXPECT_FALSE(files.open_large("/nothing.js"));  // falls back to the small page
    for (std::size_t piece : {std::size_t{7}, std::size_t{65536}, large.size() * 2}) {
        auto file = files.open_large("/assets/model.obj");
        ASSERT_TRUE(file);
        EXPECT_EQ(file->key, "/assets/model.obj");
        EXPECT_EQ(file->media_type, "model/obj");
        std::string read;
        std::vector<std::uint8_t> buffer(piece);
        while (!file->reader.done()) {
            auto n = file->reader.read(buffer);
            ASSERT_TRUE(n) << "piece " << piece;
            read.append(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(*n));
        }
        EXPECT_TRUE(read == large) << "piece " << piece;
    }
    t.corrupt("/assets/model.obj");
    auto broken = embedded_files(t.data()).open_large("/assets/model.obj");
    ASSERT_TRUE(broken);
    std::vector<std::uint8_t> buffer(large.size() * 2);
    EXPECT_FALSE(broken->reader.read(buffer));
}

TEST(EmbeddedFiles, ScriptHashMatchesServedBytes) {
    embedded_files files(table().data());
    auto served = files.serve("/assets/index-BrLN-WNy.js");
    ASSERT_TRUE(served);
    ASSERT_EQ(files.script_hashes().size(), 1u);
    EXPECT_EQ(std::string(files.script_hashes()[0]), test::sha256_hash_text(as_text(served->bytes)));
    EXPECT_EQ(files.script_hashes()[0].size(), 53u);
    EXPECT_NE(test::sha256_hash_text(main_js + " "), std::string(files.script_hashes()[0]));
}

TEST(EmbeddedFiles, MediaTypes) {
    struct row {
        const char* key;
        const char* type;
    };
    const row rows[] = {
        {"/index.html", "text/html; charset=utf-8"},
        {"/assets/a.js", "text/javascript; charset=utf-8"},
        {"/assets/a.css", "text/css; charset=utf-8"},
        {"/assets/Lysbilde1.PNG", "image/png"},
        {"/assets/hov2.jpeg", "image/jpeg"},
        {"/assets/model.obj", "model/obj"},
        {"/downloads/a.zip", "application/zip"},
        {"/assets/model.obj.gz", "application/gzip"},
        {"/licenses/novnc/AUTHORS", "application/octet-stream"},
        {"/logo.svg", "image/svg+xml"},
    };
    for (const auto& r : rows) EXPECT_EQ(media_type_for(r.key), r.type) << r.key;
}

TEST(EmbeddedFiles, PercentDecodingRepairsInvalidUtf8) {
    EXPECT_EQ(percent_decode_path("/a%2Db"), "/a-b");
    EXPECT_EQ(percent_decode_path("/%C3%B8l"), "/\xC3\xB8l");
    EXPECT_EQ(percent_decode_path("/%FFx"), "/\xEF\xBF\xBDx");
    EXPECT_EQ(percent_decode_path("/100%"), "/100%");
    EXPECT_EQ(percent_decode_path("/%zz"), "/%zz");
}

TEST(ContentPolicy, NamesSelfAndEveryScriptHash) {
    std::string_view hashes[] = {"'sha256-a='", "'sha256-b='"};
    EXPECT_EQ(content_security_policy(hashes),
              "script-src 'self' 'sha256-a=' 'sha256-b='; object-src 'none'; base-uri 'none'; form-action 'none'; "
              "frame-ancestors 'none'");
}

TEST(ContentPolicy, BeginsWithTheWebBuildsFetchDirectives) {
    std::string_view hashes[] = {"'sha256-a='"};
    embedded_table_data data{{}, nullptr, hashes, "default-src 'self'; img-src 'self' blob:"};
    EXPECT_EQ(embedded_files(data).content_policy(),
              "default-src 'self'; img-src 'self' blob:; script-src 'self' 'sha256-a='; object-src 'none'; "
              "base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
}

}  // namespace
}  // namespace zelmo::shell
