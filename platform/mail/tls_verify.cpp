// Our own check of the server certificate: the mail libraries connect without judging the peer, so
// every connection asks here before a password leaves the machine.
#include "platform/mail/mail_lib.h"

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include <gnutls/gnutls.h>
#include <gnutls/x509.h>

namespace maillib {

std::string ExtraCaFile() {
    const char* file = std::getenv("ORVANE_MAIL_CA_FILE");
    return file ? std::string(file) : std::string();
}

namespace {

struct TrustList {
    gnutls_x509_trust_list_t list = nullptr;
    std::string extraFile;
    TrustList() { gnutls_x509_trust_list_init(&list, 0); }
    ~TrustList() {
        if (list) gnutls_x509_trust_list_deinit(list, 1);
    }
};

// Reading the system's certificates costs several milliseconds, on every connection of every tile
// and synchronisation: they are read once per program run and the list is shared under a lock. A
// changed extra file makes a new list.
std::mutex gTrustMutex;
std::unique_ptr<TrustList> gTrust;

TrustList* SharedTrust(const std::string& extra) {
    if (gTrust && gTrust->extraFile == extra) return gTrust.get();
    auto trust = std::make_unique<TrustList>();
    if (!trust->list) return nullptr;
    gnutls_x509_trust_list_add_system_trust(trust->list, 0, 0);
    if (!extra.empty()) gnutls_x509_trust_list_add_trust_file(trust->list, extra.c_str(), nullptr, GNUTLS_X509_FMT_PEM, 0, 0);
    trust->extraFile = extra;
    gTrust = std::move(trust);
    return gTrust.get();
}

struct CertificateList {
    std::vector<gnutls_x509_crt_t> certs;
    ~CertificateList() {
        for (gnutls_x509_crt_t cert : certs) gnutls_x509_crt_deinit(cert);
    }
};

const std::string kUnknownCa = "Das Zertifikat des Servers stammt von einer unbekannten Zertifizierungsstelle.";

}  // namespace

std::string VerifyCertificateChain(const std::vector<std::string>& derChain, const std::string& host) {
    if (derChain.empty()) return "Der Server hat kein Zertifikat gesendet.";
    CertificateList chain;
    for (const std::string& der : derChain) {
        gnutls_x509_crt_t cert = nullptr;
        if (gnutls_x509_crt_init(&cert) < 0) return kUnknownCa;
        chain.certs.push_back(cert);
        gnutls_datum_t datum{reinterpret_cast<unsigned char*>(const_cast<char*>(der.data())),
                             static_cast<unsigned int>(der.size())};
        if (gnutls_x509_crt_import(cert, &datum, GNUTLS_X509_FMT_DER) < 0)
            return "Das Zertifikat des Servers ist nicht lesbar.";
    }
    gnutls_typed_vdata_st data[2];
    data[0].type = GNUTLS_DT_DNS_HOSTNAME;
    data[0].data = reinterpret_cast<unsigned char*>(const_cast<char*>(host.c_str()));
    data[0].size = 0;
    data[1].type = GNUTLS_DT_KEY_PURPOSE_OID;
    data[1].data = reinterpret_cast<unsigned char*>(const_cast<char*>(GNUTLS_KP_TLS_WWW_SERVER));
    data[1].size = 0;
    unsigned int status = 0;
    std::lock_guard<std::mutex> lock(gTrustMutex);
    TrustList* trust = SharedTrust(ExtraCaFile());
    if (!trust) return kUnknownCa;
    int rc = gnutls_x509_trust_list_verify_crt2(trust->list, chain.certs.data(), static_cast<unsigned>(chain.certs.size()),
                                                data, 2, 0, &status, nullptr);
    if (rc < 0) return kUnknownCa;
    if (status == 0) return "";
    if (status & (GNUTLS_CERT_SIGNER_NOT_FOUND | GNUTLS_CERT_SIGNER_NOT_CA | GNUTLS_CERT_INSECURE_ALGORITHM))
        return kUnknownCa;
    if (status & (GNUTLS_CERT_EXPIRED | GNUTLS_CERT_NOT_ACTIVATED)) return "Das Zertifikat des Servers ist abgelaufen.";
    if (status & GNUTLS_CERT_UNEXPECTED_OWNER) return "Das Zertifikat des Servers gilt nicht für " + host + ".";
    return kUnknownCa;
}

}  // namespace maillib
