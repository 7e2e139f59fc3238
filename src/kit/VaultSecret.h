#pragma once

namespace nw {

class VaultKey;

// A window holding a secret typed for the vault. Locking wipes the vault
// key; the typed secret is sealed with it first, so that a save while
// locked (a log out from the lock, the desktop session ending) keeps it.
class HoldsVaultSecret {
public:
    virtual ~HoldsVaultSecret() = default;
    virtual void sealTyped(const VaultKey& key) = 0;
    // Unlocked: the key is back, the sealed copy is not needed.
    virtual void forgetSealed() = 0;
};

} // namespace nw
