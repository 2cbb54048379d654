// Deployment values: archive password, cipher keys and IVs, public keys and
// service addresses. Every one has its development default here and nowhere
// else; a deployment overrides it through the environment variable named
// "TUNEMOOR_" + key (for example TUNEMOOR_ARCHIVE_PASSWORD).
#pragma once

#include <cstdlib>
#include <string>
#include <string_view>

namespace Tunemoor::Config {

struct Default {
    std::string_view key;
    std::string_view value;
};

// Keep this table sorted by key; add new deployment values here.
inline constexpr Default kDefaults[] = {
    // AES-128-CBC key and vector (16 characters each, used as raw bytes) of the
    // remote configuration and the online client's request bodies.
    {"AES_IV", "tunemoor-dev-iv0"},
    {"AES_KEY", "tunemoor-dev-key"},
    {"ARCHIVE_PASSWORD", "tunemoor-dev-archive"},
    // Application key of the device identifier hash (the raw machine id never leaves the device).
    {"DEVICE_ID_KEY", "tunemoor-device-id"},
    // Public recursive resolver asked for configuration TXT records, over TCP.
    {"DNS_RESOLVER_ADDRESS", "8.8.8.8"},
    {"DNS_RESOLVER_PORT", "53"},
    // The social network's graph (app requests) and web pages (sign-in and
    // dialogs in the browser); the graph answers "<base><id>".
    {"FACEBOOK_GRAPH_URL", "https://graph.facebook.com/"},
    {"FACEBOOK_WEB_URL", "https://www.facebook.com/"},
    // The gift-code web service; codes go to this base + "/gifts?code=...".
    {"GIFT_CODE_SERVICE_URL", "https://gifts.tunemoor.example"},
    // Google sign-in stand-in: the consent page's base, and the development
    // identity that answers every sign-in at once (empty: the browser is asked).
    {"GOOGLE_ACCOUNTS_URL", "https://accounts.google.com/"},
    {"GOOGLE_SIGNIN_DEV_TOKEN", ""},
    // Keychain stand-in: one 0600 file per item under this 0700 folder; empty
    // means "corvale/keychain" in the user's data folder ($XDG_DATA_HOME).
    // The maker's applications share it, so it is not under the game's folder.
    {"KEYCHAIN_DIR", ""},
    // The maker's reverse-domain prefix and developer-team id: the user
    // store's keychain access group and its named pasteboard are named by them.
    {"MAKER_DOMAIN_PREFIX", "com.corvale"},
    {"MAKER_TEAM_ID", "CV7T3AMID0"},
    // Online client (Orbwire). Ciphers of its local files and of request,
    // reply and static-data bodies (16 characters each, used as raw bytes).
    {"ORBWIRE_FILE_IV", "Lx9dFs3GjR6cHe8u"},
    {"ORBWIRE_FILE_KEY", "Kp7rWmTz2QbNvY4h"},
    // Every request's time-out in seconds; 0 would mean no limit at all.
    {"ORBWIRE_HTTP_TIMEOUT_SECONDS", "10"},
    // The largest JSON a reply, signed file or local file may inflate to.
    {"ORBWIRE_MAX_BODY_BYTES", "16777216"},
    {"ORBWIRE_MESSAGE_IV", "6C0DE2F9B17E4D2A"},
    {"ORBWIRE_MESSAGE_KEY", "5F2E94A07B3DC168"},
    // The script sandbox: VM instructions per outermost call, and the bytes
    // the whole script state may hold; past either the script is stopped.
    {"ORBWIRE_SCRIPT_INSTRUCTION_LIMIT", "50000000"},
    {"ORBWIRE_SCRIPT_MEMORY_BYTES", "67108864"},
    // The online service's short links; the update link is this followed by the build id.
    {"ORBWIRE_SHORT_LINK_URL", "https://go.tunemoor.example/"},
    // The RSA-1024 key (big-endian hexadecimal) that signs the static data.
    // Empty modulus: the build's own development key, made at configure time
    // (cmake/OrbwireKeys.cmake), which also signs the shipped copies. A
    // deployment signs with its own key and sets both values.
    {"ORBWIRE_STATIC_DATA_RSA_EXPONENT", "010001"},
    {"ORBWIRE_STATIC_DATA_RSA_MODULUS", ""},
    // The service address; empty: no online service (requests fail at once).
    {"ORBWIRE_UNIVERSE", ""},
    // Seconds a sign-in or logout may run before it is given up and reported failed.
    {"OWUI_OPERATION_TIMEOUT_SECONDS", "120"},
    // The sign-in networks' app ids; set, each takes the place of the online
    // provider document's value (empty there in the desktop build, which then
    // offers neither network).
    {"OWUI_FACEBOOK_APP_ID", ""},
    {"OWUI_GOOGLE_CLIENT_ID", ""},
    // The OtherLevels push broker's servers (an http base URL each), chosen by
    // the provider's "SetActiveServerAs..." commands (the remote
    // configuration's "push"."uri" is used otherwise).
    {"OTHERLEVELS_DEV_URL", "http://dev.push.tunemoor.example"},
    {"OTHERLEVELS_LIVE_URL", "http://push.tunemoor.example"},
    {"OTHERLEVELS_STAG_URL", "http://stag.push.tunemoor.example"},
    // 1: a frame is drawn again only where its draws changed (a window whose
    // swaps cannot keep its pixels is drawn through a kept frame, copied to
    // it at each present); 0 draws every frame whole, straight to the window.
    {"PARTIAL_REDRAW", "1"},
    // Named-pasteboard stand-in: one 0600 file per pasteboard in this 0700
    // folder; empty means "corvale/pasteboard" beside the keychain folder.
    {"PASTEBOARD_DIR", ""},
    // The maker's privacy-policy page.
    {"PRIVACY_POLICY_URL", "https://www.tunemoor.example/privacy"},
    // The store's review page of this game, which the rate prompt opens.
    {"REVIEW_URL", "https://www.tunemoor.example/review"},
    // This desktop's push device token; empty: the device never registers for
    // push (the platform gives none). Development and tests set one.
    {"PUSH_DEVICE_TOKEN", ""},
    // Remote configuration (its name is ServiceManager.xml's "remoteConfig"):
    // the CDN base (fetched as base + name + "json") and the RSA-1024 public
    // key that signs it (big-endian hexadecimal). This development key signs
    // nothing shipped.
    {"REMOTE_CONFIG_CDN_URL", "https://cdn.tunemoor.example/config/"},
    {"REMOTE_CONFIG_RSA_EXPONENT", "010001"},
    {"REMOTE_CONFIG_RSA_MODULUS",
     "00b5c01cb1c94eaa8f216b5994ce2690c2a0fa3f056c3348f87d5f66bcbd24f297274f821ce702fffe3348e51cbdb72fa4c3b6e"
     "2"
     "9e3cdd68470ecba4712aeb376e2032cc0602169c63ca66308015e1a36ba6c3c8a9c49a50273ba859f13f11d05f499662fe4916a"
     "4"
     "4beeef4d3015817917e23bdba9387d0a67b616a64f30e9b13d"},
    // The largest local save file the game reads, in bytes (real saves stay
    // below 1 MB). A larger one is refused unread and kept aside as ".bad".
    {"SAVE_FILE_MAX_BYTES", "33554432"},
    // The product's 114 x 114 icon on the content host, the picture of shared posts.
    {"SHARE_ICON_URL", "https://cdn.tunemoor.example/icons/icon-114.png"},
    // The tweet page that shares a text and a link ("text" and "url" parameters).
    {"TWITTER_INTENT_URL", "https://twitter.com/intent/tweet"},
    // The scheme of the game's deep links (scheme://...), registered with the
    // desktop as an x-scheme-handler by scripts/install-desktop-entry.
    {"URL_SCHEME", "tunemoor"},
    // Cipher of the user store's pasteboard copy (16 characters each, raw
    // bytes); the maker's other applications read it with the same pair.
    {"USERSTORE_PASTEBOARD_IV", "93B5E1C8F02D6B4F"},
    {"USERSTORE_PASTEBOARD_KEY", "D41B8F05E2A97C3E"},
};

// The value of a deployment setting: the environment override when set,
// else the default above, else an empty text.
inline std::string Get(std::string_view key) {
    std::string env = "TUNEMOOR_";
    env += key;
    if (const char* v = std::getenv(env.c_str()); v != nullptr) return v;
    for (const Default& d : kDefaults)
        if (d.key == key) return std::string(d.value);
    return {};
}

}  // namespace Tunemoor::Config
