#include "core/RotinasEstacao.h"

#include <QGuiApplication>

#include <dlfcn.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <arpa/inet.h>

namespace rotinasestacao {

std::function<bool()> leituraCapsLock;

// The keyboard state as libX11's XkbGetState fills it. libX11 is loaded at
// run time, only when the program runs on X11, so the program needs neither
// its headers (whose macros clash with ours) nor the library elsewhere.
struct EstadoXkb {
    unsigned char group, locked_group;
    unsigned short base_group, latched_group;
    unsigned char mods, base_mods, latched_mods, locked_mods;
    unsigned char compat_state, grab_mods, compat_grab_mods, lookup_mods, compat_lookup_mods;
    unsigned short ptr_buttons;
};
using FuncaoXkbGetState = int (*)(void *display, unsigned int deviceSpec, EstadoXkb *estado);
constexpr unsigned int kXkbUseCoreKbd = 0x0100;
constexpr unsigned char kLockMask = 1 << 1;

bool capsLockNoX11()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->display())
        return false;
    static FuncaoXkbGetState xkbGetState = [] {
        void *biblioteca = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        return biblioteca ? reinterpret_cast<FuncaoXkbGetState>(dlsym(biblioteca, "XkbGetState")) : nullptr;
    }();
    if (!xkbGetState)
        return false;
    EstadoXkb estado{};
    if (xkbGetState(x11->display(), kXkbUseCoreKbd, &estado) != 0)
        return false;
    return (estado.locked_mods & kLockMask) != 0;
}

} // namespace rotinasestacao

QString IPLocal()
{
    char nome[65] = {};
    if (gethostname(nome, sizeof nome - 1) != 0)
        return QString();
    addrinfo pedido{};
    pedido.ai_family = AF_INET;
    pedido.ai_socktype = SOCK_STREAM;  // one entry per address, not one per socket kind
    addrinfo *lista = nullptr;
    if (getaddrinfo(nome, nullptr, &pedido, &lista) != 0)
        return QString();
    QString ultimo;
    for (const addrinfo *a = lista; a; a = a->ai_next) {
        char texto[INET_ADDRSTRLEN] = {};
        const auto *ipv4 = reinterpret_cast<const sockaddr_in *>(a->ai_addr);
        if (inet_ntop(AF_INET, &ipv4->sin_addr, texto, sizeof texto))
            ultimo = QString::fromLatin1(texto);
    }
    freeaddrinfo(lista);
    return ultimo;
}

bool CapsLockAtivo()
{
    if (rotinasestacao::leituraCapsLock)
        return rotinasestacao::leituraCapsLock();
    return rotinasestacao::capsLockNoX11();
}

namespace kv {

void DefineLeituraCapsLock(std::function<bool()> leitura)
{
    rotinasestacao::leituraCapsLock = std::move(leitura);
}

} // namespace kv
