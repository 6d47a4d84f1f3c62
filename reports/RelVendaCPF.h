#pragma once
// The report of sales to individuals with the ICMS debited on each item set
// against the ICMS credited on the product's latest purchase: its statement
// and its pages, analytic (invoices with their items and purchases) or
// synthetic (one line per invoice), drawn on a canvas in centimetres.

#include "platform/db/Decimal.h"

#include <QDate>
#include <QString>
#include <QVariantList>

class TDataSet;

namespace kv {

class CanvasRave;
class DesenhoRave;
struct ConsultaMontada;

// The filters of the screen: a tax number (empty: every individual) and a
// period of the invoices' posting date unless any date is asked; the sales
// of the company.
struct FiltroVendaCPF {
    QString cpf;
    bool qualquerData = false;
    QDate inicio, fim;
    int empresa = 0;
};
ConsultaMontada SqlVendaCPF(const FiltroVendaCPF &filtro);

// A product's latest live purchase by the company (numero 0: never bought).
struct CompraProduto {
    int numero = 0;
    QString serie;
    Decimal quantidade;  // as stored
    Decimal inteira;     // rounded to whole units, halves to even
    Decimal total, aliquota, base;
    Decimal Unitario() const;
};
CompraProduto UltimaCompra(int produto, int empresa);

// The ICMS debited on a sold item and credited by its latest purchase, to
// two decimals. A zero divisor (nothing sold, a purchase that rounds to no
// whole unit, no purchase) gives 0.
Decimal DebitoICMS(const Decimal &aliquota, const Decimal &base, const Decimal &quantidade);
Decimal CreditoICMS(const Decimal &vendida, const CompraProduto &compra);

class RelVendaCPF
{
public:
    // `saida` holds the rows of SqlVendaCPF; `periodo` is the period line.
    RelVendaCPF(TDataSet *saida, bool analitico, const QString &periodo, const QString &dataCidade);

    void Desenha(CanvasRave &canvas);

private:
    struct Chave {
        qint64 numero = 0;
        QString serie;
        qint64 empresa = 0, parceiro = 0;
        bool operator==(const Chave &) const = default;
    };
    Chave chaveDaLinha() const;
    void cabecalho();
    void linha();
    void item();
    void cabecalhoNota();
    void rodapeNota();
    void totais();
    void texto(double x, const QString &t, QChar alinhamento, bool negrito, int tamanho = 8, bool avanca = false);
    // "SubTotal de Débito: ", "Apuração: " or "SubTotal de Crédito: " and the
    // difference, by which of the two is larger.
    static QString apuracao(const Decimal &debito, const Decimal &credito, const QString &debitoMaior,
                            const QString &iguais, const QString &creditoMaior);

    TDataSet *m_saida;
    bool m_analitico;
    QString m_periodo, m_dataCidade;
    DesenhoRave *m_desenho = nullptr;
    Chave m_nota;
    Decimal m_debitoNota, m_creditoNota, m_totalDebito, m_totalCredito;
};

} // namespace kv
