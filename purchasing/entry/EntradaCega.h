#pragma once
// The blind count of an entry's goods, without its window: the checker
// finds each product by its barcode among the invoice's saleable packagings
// and records the counted and returned quantities, never seeing the invoiced
// ones; a supervisor approves the count, after which it is no longer found.
// Each counted line is written at once, as the checker launches it. Every
// write is refused (MensagemContagemNaoPendente) with nothing written once
// the count is no longer pending: approved, or its entry deleted, on another
// workstation since this one opened it.

#include "platform/db/Decimal.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kv {

inline const char *const MensagemProdutoForaDaNota = "Produto não presente nessa Nota Fiscal.";
inline const char *const MensagemContagemSuperior = "A quantidade informada é SUPERIOR à quantidade requisitada!";
inline const char *const MensagemLiquidoNaoPositivo =
    "A Qtde conferida menos a Qtde Devolvida deve ser maior que zero.";
inline const char *const MensagemNadaConferido = "É necessário lançar pelo menos um item na conferência.";
inline const char *const MensagemContagemNaoPendente =
    "Esta Entrada Cega não está mais pendente: outra estação já a aprovou ou a nota foi excluída. Nada foi gravado.";

// A product of the invoice found by its barcode.
struct ProdutoContado {
    int produto = 0;
    int embalagem = 0;
    QString descricao, embalagemDes, codigoBarras;
};

class EntradaCega
{
public:
    // The pending count of the entry invoice `nfcod`; none when it has no
    // pending count (approved or never made).
    static std::optional<EntradaCega> Abre(int nfcod);

    int Codigo() const { return m_codigo; }
    int Nota() const { return m_nfcod; }

    // The saleable packagings of the invoice with that barcode (the first
    // product's); empty when none.
    std::vector<ProdutoContado> PorCodigoBarras(const QString &codigo) const;
    // Launches the product's counted and returned quantities; raises the
    // refusal. An empty or invalid number counts as 0.
    void LancaItem(int produto, int embalagem, const QString &devolvido, const QString &conferido);
    // Clears the product's counted and returned quantities.
    void ExcluiItem(int produto);
    // The returned and counted quantities of the product's line, when it has
    // been counted.
    struct Contado {
        Decimal devolvido, conferido;
    };
    std::optional<Contado> ContadoDe(int produto) const;
    // The counted lines: product, packaging, invoiced, returned, counted.
    QStringList Conferidos() const;
    // Refused without a counted line; records the action.
    void Grava();
    // 'P' to 'A' with the action naming the screen; a count no longer
    // pending is refused (MensagemContagemNaoPendente) with nothing written.
    void Aprova(const QString &rotina);
    // The mirror report of the count in the local report viewer.
    void ImprimeEspelho() const;

private:
    EntradaCega(int codigo, int nfcod) : m_codigo(codigo), m_nfcod(nfcod) {}
    int m_codigo = 0;
    int m_nfcod = 0;
};

} // namespace kv
