#pragma once
// The price list by price book: the statement of the company's saleable
// packagings with their prices in one book for one service channel, and the
// printout of the marked rows grouped by brand and subcategory, drawn in
// centimetres on portrait A4 pages.

#include <QString>

class TDataSet;

namespace kv {

class CanvasRave;
class DesenhoRave;
struct ConsultaMontada;

// The channel's price table among the known ones: 0 "tp_tl"
// (telemarketing), 1 "tp_bl" (counter), 2 "tp_av" (sales force), with
// "_ncontr" for prices to non-taxpayers. Any other channel raises.
QString TabelaCanalSugCad(int canal, bool contribuinte);

// The book's price column with the fewest days, as its code ("" when the
// book has none).
QString ColunaPrecoLivro(qint64 livro);

// The filters of the screen; 0 leaves a code filter out.
struct FiltroSugCad {
    qint64 livro = 0;
    int canal = 0;
    bool contribuinte = true;
    qint64 departamento = 0, secao = 0, categoria = 0, subcategoria = 0, segmento = 0, marca = 0;
    qint64 fornecedor = 0;
    int empresa = 0;
};
// The list's statement over the price column given (its code, digits
// only; anything else raises).
ConsultaMontada SqlSugCad(const FiltroSugCad &filtro, const QString &coluna);

class RelSugCad
{
public:
    // `linhas` holds the rows to print (the marked ones), in list order;
    // `logo` is the picture's file (none drawn when it is missing).
    RelSugCad(TDataSet *linhas, const QString &titulo, const QString &livro, const QString &dataCidade,
              const QString &logo);

    void Desenha(CanvasRave &canvas);

private:
    void texto(double x, const QString &t, QChar alinhamento, bool negrito, int tamanho, bool avanca = false);
    void regua();
    void cabecalho();
    void cabecalhoMarca();
    void cabecalhoSubcategoria();
    void linha();
    void totais();
    static double centro(const QString &texto);

    TDataSet *m_linhas;
    QString m_titulo, m_livro, m_dataCidade, m_logo;
    DesenhoRave *m_desenho = nullptr;
    qint64 m_marca = -1, m_subcategoria = -1;
    QString m_marcaDes, m_subcategoriaDes;
    int m_impressos = 0;
};

} // namespace kv
