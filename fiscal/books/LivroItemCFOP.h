#pragma once
// The exits register and the REA by month, CFOP and ordinance item, with the
// ICMS of the special regime from each item's special rate. The REA has a
// debit section (exits) and a credit section (customer returns) and sums
// cent-rounded values; the exits register sums the values as read.

#include "fiscal/books/LivroTexto.h"

#include <QList>

namespace kv::fiscal {

struct OpcoesLivroItem {
    int empresa = 0;
    QDate inicio, fim;
    QString especie;
};

// One row of a section.
struct LinhaItem {
    int ano = 0, mes = 0, cfop = 0;
    QString item;
    kv::Decimal base, icms;
};

enum class LivroItem { Saidas, REA };
enum class SecaoItem { Saidas, Debito, Credito };

class LivroItemCFOP : public LivroTexto
{
public:
    LivroItemCFOP(LivroItem livro, OpcoesLivroItem opcoes);

    // The rows of a section in key order: year, month, CFOP, item.
    static QList<LinhaItem> Resumo(SecaoItem parte, const OpcoesLivroItem &o);

protected:
    void Prepara() override;
    void Cabecalho() override;
    void Corpo() override;

private:
    void secao();
    void cabecalhoSecao();
    QString linhaValores(const QString &rotulo, const kv::Decimal &base, const kv::Decimal &icms) const;
    // Writes the rows and adds each, as printed, to the totals.
    void escreveLinhas(const QList<LinhaItem> &linhas, kv::Decimal &base, kv::Decimal &icms);

    LivroItem m_livro;
    OpcoesLivroItem m_o;
    EmpresaLivro m_empresa;
    bool m_credito = false;
};

} // namespace kv::fiscal
