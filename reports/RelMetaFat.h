#pragma once
// The billing goal report: the invoiced orders with the dates on which each
// was placed, approved and invoiced, drawn in inches, 34 rows a page, with
// the total value at the end.

#include <QDate>
#include <QString>

class TDataSet;

namespace kv {

class CanvasRave;
class DesenhoRave;
struct ConsultaMontada;

struct FiltroMetaFat {
    qint64 representante = 0;  // 0: every representative
    bool qualquerVenda = false, qualquerFaturamento = false;
    QDate vendaInicio, vendaFim, faturamentoInicio, faturamentoFim;
    // The item of "Ordenar por:" (-1 or 0 "Nenhum": the database's order).
    int ordem = -1;
};
ConsultaMontada SqlMetaFat(const FiltroMetaFat &filtro);

class RelMetaFat
{
public:
    // `pedidos` holds the rows of SqlMetaFat.
    RelMetaFat(TDataSet *pedidos, bool comRepresentante, const QString &empresa, const QString &dataCidade);

    void Desenha(CanvasRave &canvas);

    // The page's rows sit on lines of a quarter inch from line 7 (1.75 in);
    // the row after which the next line would pass 40 ends its page.
    static constexpr int kPrimeiraLinha = 7;
    static constexpr int kUltimaLinha = 40;

private:
    void cabecalho();
    void regua(double y);
    void texto(double x, double y, const QString &t, bool negrito);

    TDataSet *m_pedidos;
    bool m_comRepresentante;
    QString m_empresa, m_dataCidade;
    DesenhoRave *m_desenho = nullptr;
};

} // namespace kv
