#include "app/login/secret_service_store.h"

#include <libsecret/secret.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace zelmo::login {

namespace {

const SecretSchema* login_schema() {
    static const SecretSchema schema = {"no.zelmo.intern.login",
                                        SECRET_SCHEMA_NONE,
                                        {
                                            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                            {"username", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                            {"target", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                        },
                                        0,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};
    return &schema;
}

constexpr const char* item_label = "ZELMO Intern – husket innlogging";
constexpr const char* secret_content_type = "application/octet-stream";

// Cancels the libsecret call running on this thread once the deadline passes.
class deadline_guard {
public:
    explicit deadline_guard(std::chrono::milliseconds limit) : cancellable_(g_cancellable_new()) {
        watcher_ = std::thread([this, limit] {
            std::unique_lock lock(mutex_);
            if (!done_cv_.wait_for(lock, limit, [this] { return done_; })) g_cancellable_cancel(cancellable_);
        });
    }
    ~deadline_guard() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        done_cv_.notify_one();
        watcher_.join();
        g_object_unref(cancellable_);
    }
    GCancellable* cancellable() const { return cancellable_; }

private:
    GCancellable* cancellable_;
    std::mutex mutex_;
    std::condition_variable done_cv_;
    bool done_ = false;  // guarded by mutex_
    std::thread watcher_;
};

std::string take_error(GError* error) {
    std::string text = error ? error->message : "unknown Secret Service failure";
    if (error) g_error_free(error);
    return text;
}

}  // namespace

result<std::optional<std::string>> secret_service_store::read(const credential_entry& entry) {
    deadline_guard deadline(call_deadline);
    GError* error = nullptr;
    const std::string target = entry.target();
    SecretValue* value = secret_password_lookup_binary_sync(login_schema(), deadline.cancellable(), &error, "service",
                                                            entry.service.c_str(), "username", entry.user.c_str(),
                                                            "target", target.c_str(), nullptr);
    if (error) return fail(take_error(error));
    if (!value) return std::optional<std::string>{};
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    std::string secret(bytes, length);
    secret_value_unref(value);
    return std::optional<std::string>{std::move(secret)};
}

status secret_service_store::write(const credential_entry& entry, std::string_view secret) {
    deadline_guard deadline(call_deadline);
    GError* error = nullptr;
    const std::string target = entry.target();
    SecretValue* value = secret_value_new(secret.data(), static_cast<gssize>(secret.size()), secret_content_type);
    gboolean stored = secret_password_store_binary_sync(
        login_schema(), SECRET_COLLECTION_DEFAULT, item_label, value, deadline.cancellable(), &error, "service",
        entry.service.c_str(), "username", entry.user.c_str(), "target", target.c_str(), nullptr);
    secret_value_unref(value);
    if (!stored || error) return fail(take_error(error));
    return ok_v;
}

status secret_service_store::remove(const credential_entry& entry) {
    deadline_guard deadline(call_deadline);
    GError* error = nullptr;
    const std::string target = entry.target();
    // FALSE without an error means that nothing was stored, which is no failure.
    secret_password_clear_sync(login_schema(), deadline.cancellable(), &error, "service", entry.service.c_str(),
                               "username", entry.user.c_str(), "target", target.c_str(), nullptr);
    if (error) return fail(take_error(error));
    return ok_v;
}

}  // namespace zelmo::login
