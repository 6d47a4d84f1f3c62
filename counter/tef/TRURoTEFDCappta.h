#pragma once
// Cappta payment client: a vendor library loaded when the back-end is
// initialised, its nine entry points resolved one by one. The back-end has
// no exchange of its own for the commands, which run the base sequences
// with no exchange files.

#include "counter/tef/TRURoTEFDClass.h"

#include <array>
#include <memory>

namespace kv {
class BibliotecaDinamica;
}

class TRURoTEFDCappta : public TRURoTEFDClass
{
public:
    explicit TRURoTEFDCappta(TRURoTEFD *AOwner);
    ~TRURoTEFDCappta() override;

    static const QString ArquivoBiblioteca;
    // In the order in which they are resolved.
    static constexpr int NumRotinas = 9;
    static const std::array<const char *, NumRotinas> NomesRotinas;

    // The folder the library is loaded from (empty: not set, and the
    // library is not found).
    QString PastaBiblioteca;

    // Resolves every entry point still missing (keeping those resolved
    // before a failure), then settles the pending backups.
    void Inicializar() override;
    // Releases the library and empties every entry point.
    void DesInicializar() override;
    void AtivarGP() override;
    void VerificaAtivo() override {}

    // Whether the entry point of slot i is resolved.
    bool RotinaCarregada(int i) const { return m_rotinas.at(i) != nullptr; }

private:
    std::unique_ptr<kv::BibliotecaDinamica> m_biblioteca;
    std::array<void *, NumRotinas> m_rotinas{};
};
