// The remembered sign-in: the stored JSON's strict reader and compact writer, the UTF-16 limit and the six
// failure texts. The same cases run against the in-memory store and, in the ctest entry that starts a private
// gnome-keyring (label "keyring"), against the real Secret Service.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "app/login/login_commands.h"
#include "app/login/login_json.h"
#include "app/login/secret_service_store.h"
#include "support/memory_credential_store.h"

namespace zelmo::login {
namespace {

using json = nlohmann::ordered_json;

bool secret_service_available() {
    const char* flag = std::getenv("ZELMO_SECRET_SERVICE");
    return flag && std::string(flag) == "1";
}

std::string utf16(std::string_view utf8) { return *utf8_to_utf16le(utf8); }

enum class backend { memory, secret_service };

class login_store_test : public ::testing::TestWithParam<backend> {
protected:
    void SetUp() override {
        if (GetParam() == backend::secret_service) {
            if (!secret_service_available()) GTEST_SKIP() << "runs in the keyring ctest entry";
            store = std::make_unique<secret_service_store>();
        } else {
            store = std::make_unique<testing::memory_credential_store>();
        }
        ASSERT_TRUE(forget_login_credentials(*store).ok());
    }
    void TearDown() override {
        if (store) (void)forget_login_credentials(*store);
    }

    // Puts raw bytes in the entry, as another program or an older build might have left them.
    void plant(std::string_view secret) { ASSERT_TRUE(store->write(*open_credential_entry(), secret).ok()); }

    std::unique_ptr<credential_store> store;
};

TEST_P(login_store_test, save_load_forget) {
    EXPECT_EQ(load_login_credentials(*store).value(), json(nullptr));
    EXPECT_EQ(forget_login_credentials(*store).value(), json(nullptr));

    EXPECT_EQ(save_login_credentials(*store, {"first@zelmo.no", "one"}).value(), json(nullptr));
    EXPECT_EQ(save_login_credentials(*store, {"second@zelmo.no", "two"}).value(), json(nullptr));
    EXPECT_EQ(load_login_credentials(*store).value(), (json{{"email", "second@zelmo.no"}, {"password", "two"}}));

    EXPECT_EQ(save_login_credentials(*store, {"", ""}).value(), json(nullptr));
    EXPECT_EQ(load_login_credentials(*store).value(), (json{{"email", ""}, {"password", ""}}));

    // Non-ASCII letters, a quotation mark, a reverse solidus, a control character and a character outside the BMP.
    const login_credentials odd{"bjørn.æøå@zelmo.no", "a\"b\\c\n\U0001F6A2"};
    EXPECT_EQ(save_login_credentials(*store, odd).value(), json(nullptr));
    EXPECT_EQ(load_login_credentials(*store).value(), (json{{"email", odd.email}, {"password", odd.password}}));

    EXPECT_EQ(forget_login_credentials(*store).value(), json(nullptr));
    EXPECT_EQ(load_login_credentials(*store).value(), json(nullptr));
}

TEST_P(login_store_test, the_secret_holds_at_most_1280_utf16_units) {
    // The password fills what the empty pair leaves. A character outside the BMP counts two units.
    const std::size_t frame = std::string_view(R"({"email":"","password":""})").size();
    const std::string fits(1280 - frame, 'x');
    ASSERT_TRUE(save_login_credentials(*store, {"", fits}).ok());
    EXPECT_EQ(load_login_credentials(*store)->at("password"), fits);

    const std::string one_over = std::string(1280 - frame - 1, 'y') + "\U0001F6A2";  // 1281 units
    auto r = save_login_credentials(*store, {"", one_over});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error_message(), "Kunne ikke lagre innlogging i legitimasjonslageret.");
    EXPECT_EQ(load_login_credentials(*store)->at("password"), fits) << "the earlier entry must stay";
}

TEST_P(login_store_test, stored_values_are_read_strictly) {
    using namespace std::string_view_literals;
    struct stored_case {
        std::string_view text;
        const char* email;  // nullptr: unreadable
    } cases[] = {
        {R"({"password":"p","email":"e"})", "e"},
        {R"({"email":"e","password":"p","remember":{"deep":[1,2]}})", "e"},
        {R"(["e","p"])", "e"},
        {"\n\n \t{\"email\":\"e\",\"password\":\"p\"}\r\n\n", "e"},
        {R"({"email":"\u00e6\ud83d\udea2","password":"p"})", "æ\U0001F6A2"},
        {R"({"email":"e"})", nullptr},
        {R"({"email":"e","email":"f","password":"p"})", nullptr},
        {R"({"email":"e","password":"p","password":"p"})", nullptr},
        {R"({"Email":"e","password":"p"})", nullptr},
        {R"({"email":1,"password":"p"})", nullptr},
        {R"(["e","p","x"])", nullptr},
        {R"(["e"])", nullptr},
        {R"(["e",2])", nullptr},
        {R"({"email":"e","password":"p"} x)", nullptr},
        {R"({"email":"e","password":"p"}{})", nullptr},
        {"", nullptr},
        {"null", nullptr},
        {R"("e")", nullptr},
        {R"({"email":"e","password":"p")", nullptr},
        {R"({"email":"\ud800","password":"p"})", nullptr},
        {"{\"email\":\"e\",\"password\":\"p\"}\0{\"email\":\"x\"}"sv, nullptr},  // the whole length counts
        {"{\"email\":\"e\",\"password\":\"p\"}\0"sv, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        plant(utf16(c.text));
        auto r = load_login_credentials(*store);
        if (c.email) {
            ASSERT_TRUE(r.ok()) << r.error_message();
            EXPECT_EQ(r.value(), (json{{"email", c.email}, {"password", "p"}}));
        } else {
            ASSERT_FALSE(r.ok());
            EXPECT_EQ(r.error_message(), "Kunne ikke lese lagret innlogging.");
        }
    }
    // A failed read never changes or removes the entry.
    plant(utf16("null"));
    (void)load_login_credentials(*store);
    EXPECT_EQ(store->read(*open_credential_entry())->value(), utf16("null"));
}

TEST_P(login_store_test, secrets_that_are_not_utf16_fail_as_reads) {
    for (std::string raw :
         {std::string("{\0", 2) + "x", std::string("\x00\xd8", 2), std::string("\x00\xdc\x41\x00", 4)}) {
        plant(raw);
        auto r = load_login_credentials(*store);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error_message(), "Kunne ikke hente lagret innlogging.");
    }
}

INSTANTIATE_TEST_SUITE_P(backends, login_store_test, ::testing::Values(backend::memory, backend::secret_service),
                         [](const auto& info) { return info.param == backend::memory ? "Memory" : "SecretService"; });

TEST(login_json, written_compact_in_member_order_with_standard_escapes) {
    EXPECT_EQ(*write_login_json({"å@b.no", "q\"\\\t\x01/"}),
              "{\"email\":\"å@b.no\",\"password\":\"q\\\"\\\\\\t\\u0001/\"}");
    EXPECT_FALSE(write_login_json({"\xff", ""}).has_value());
}

TEST(login_commands, store_failures_give_the_fixed_texts) {
    testing::memory_credential_store store;
    store.fail_reads = store.fail_writes = store.fail_removes = true;
    EXPECT_EQ(load_login_credentials(store).error_message(), "Kunne ikke hente lagret innlogging.");
    EXPECT_EQ(save_login_credentials(store, {"e", "p"}).error_message(),
              "Kunne ikke lagre innlogging i legitimasjonslageret.");
    EXPECT_EQ(forget_login_credentials(store).error_message(), "Kunne ikke slette lagret innlogging.");
    EXPECT_EQ(save_login_credentials(store, {"e", "\xc3"}).error_message(), "Kunne ikke klargjøre innlogging.");
    EXPECT_EQ(open_credential_entry("", "u").error_message(), "Kunne ikke åpne legitimasjonslageret.");
    EXPECT_EQ(open_credential_entry("s", std::string(514, 'u')).error_message(),
              "Kunne ikke åpne legitimasjonslageret.");
    EXPECT_EQ(open_credential_entry()->target(), "remembered-login.no.zelmo.intern.login");
}

TEST(login_commands, without_a_secret_service_the_commands_fail_with_their_texts) {
    if (secret_service_available()) GTEST_SKIP() << "a Secret Service is running in this session";
    // A bus address where nothing listens: libsecret fails at once instead of waiting.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zelmo-test-bus", 1);
    secret_service_store store;
    EXPECT_EQ(load_login_credentials(store).error_message(), "Kunne ikke hente lagret innlogging.");
    EXPECT_EQ(save_login_credentials(store, {"e", "p"}).error_message(),
              "Kunne ikke lagre innlogging i legitimasjonslageret.");
    EXPECT_EQ(forget_login_credentials(store).error_message(), "Kunne ikke slette lagret innlogging.");
}

}  // namespace
}  // namespace zelmo::login
