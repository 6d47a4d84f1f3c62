#pragma once
// Libraries loaded at run time: a maker's library (fiscal printers, card
// payments) is looked for by file name in a given folder when the program
// needs it, its entry points are resolved by name, and it is released when
// the object goes. Without the library the program says so and the rest
// works.

#include <QString>

namespace kv {

class BibliotecaDinamica
{
public:
    // Loads `arquivo` from `pasta` (an empty folder: `arquivo` is the whole
    // path). Raises ERURoException with `mensagemCarga`, whose %1 receives
    // the path and %2 the system's reason, when it cannot be loaded.
    BibliotecaDinamica(const QString &pasta, const QString &arquivo,
                       const QString &mensagemCarga = QStringLiteral("Não foi possível carregar a biblioteca %1: %2"));
    ~BibliotecaDinamica();
    BibliotecaDinamica(const BibliotecaDinamica &) = delete;
    BibliotecaDinamica &operator=(const BibliotecaDinamica &) = delete;

    QString Caminho() const { return m_caminho; }

    // The entry point, or null when the library lacks it.
    void *Rotina(const char *nome) const;
    // The entry point; raises ERURoException with the caller's `mensagem`,
    // whose %1 receives the entry point's name and %2 the library's path,
    // when the library lacks it.
    void *Exige(const char *nome, const QString &mensagem) const;

    template <class Fn>
    Fn Rotina(const char *nome) const
    {
        return reinterpret_cast<Fn>(Rotina(nome));
    }
    template <class Fn>
    Fn Exige(const char *nome, const QString &mensagem) const
    {
        return reinterpret_cast<Fn>(Exige(nome, mensagem));
    }

private:
    QString m_caminho;
    void *m_handle = nullptr;
};

} // namespace kv
