/*
 * Loads the company's products with their supplier and address, and prints them as a paged text
 * listing. ItensListagemProdutos fills ItemListagemPro rows, and ImprimeListagemProdutos hands
 * them to Listagem. Listagem keeps the page number, the count of lines written on the current
 * page, and the current street and supplier, and starts a page when either changes. Every block
 * checks the line count against LinhasPagina before it writes.
 */
#include "stock/ListagemProdutos.h"

#include "core/SaidaImpressao.h"
#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QByteArray>

namespace kv {

namespace {

constexpr int LinhasPagina = 66;
// The closing rule is wider than the 80 columns of the page: the printer
// prints it on two lines.
constexpr int LarguraRegraFinal = 143;
// This rounds up: (143 + 79) / 80 = 2 lines.
constexpr int LinhasRegraFinal = (LarguraRegraFinal + 79) / 80;
// ESC prefixes the printer code in the header's first line.
const QChar Esc(27);

// Pads after (left) or in front (right); a longer text stays whole unless cut.
QString alinha(const QString &texto, int largura, bool esquerda, bool corta = false)
{
    // Example: for a width of 10, "AB" becomes "AB" followed by eight spaces. A 12-character text
    // stays whole, or becomes its first 10 characters when cut is set.
    if (texto.size() >= largura)
        return corta ? texto.left(largura) : texto;
    return esquerda ? texto.leftJustified(largura) : texto.rightJustified(largura);
}

class Listagem
{
public:
    Listagem(SaidaImpressao &saida, const CabecalhoListagemPro &cab) : m_saida(saida), m_cab(cab) {}

    void imprime(const QList<ItemListagemPro> &itens)
    {
        // Letter quality off, 10 cpi, condensed off, 1/6" spacing.
        for (const char *codigo : {"\x1bx", "\x1bP", "\x1b\x12", "\x1b" "2"}) {
            QByteArray bytes(codigo);
            // A QByteArray built from a literal stops at the terminator, so this code's zero byte
            // has to be appended explicitly.
            if (bytes == "\x1bx")
                bytes.append('\0');
            m_saida.Escreve(bytes);
            m_saida.Descarrega();
        }
        m_pagina = 1;
        // An empty list prints only the set-up codes and the closing rule, with no header.
        if (!itens.isEmpty()) {
            m_rua = itens.first().endereco.left(1);
            m_fornecedor = itens.first().fornecedor;
            m_fornecedorDes = itens.first().fornecedorDes;
            cabecalho();
            rua();
            fornecedor();
        }
        for (int n = 0; n < itens.size(); ++n) {
            const ItemListagemPro &i = itens[n];
            const QString chave = i.endereco.left(1);
            // The first item matches the state set above, so it opens no extra page. Example:
            // addresses "A12" then "B03" start a new page.
            if (chave != m_rua || i.fornecedor != m_fornecedor) {
                m_rua = chave;
                m_fornecedor = i.fornecedor;
                m_fornecedorDes = i.fornecedorDes;
                novaPagina();
            }
            // The last item takes the closing rule onto its page with it.
            item(i, n + 1 == itens.size() ? LinhasRegraFinal : 0);
        }
        linha(QString(LarguraRegraFinal, QLatin1Char('=')));
    }

private:
    void linha(const QString &texto) { m_saida.ImprimeLinha(texto); }

    void novaPagina()
    {
        // This form-feeds and flushes. cabecalho then resets the line count to 4.
        m_saida.AvancaPagina();
        m_saida.Descarrega();
        ++m_pagina;
        cabecalho();
        rua();
        fornecedor();
    }

    void cabecalho()
    {
        // The widths 45, 15, 9 and 11 make 80 columns. Page 3 prints as "Pagina: 0003".
        linha(Esc + QStringLiteral("P") + alinha(m_cab.empresa, 45, true)
              + alinha(QStringLiteral("Pagina: ") + QString::number(m_pagina).rightJustified(4, QLatin1Char('0')), 15,
                       false)
              + QStringLiteral(" Emissao:") + alinha(m_cab.data, 11, false));
        linha(alinha(QStringLiteral("Listagem de produtos"), 60, true) + alinha(QStringLiteral("Hora...:"), 9, false)
              + alinha(m_cab.hora, 11, false));
        linha(alinha(QStringLiteral(" "), 60, true) + alinha(QStringLiteral("Usuario:"), 9, false)
              + alinha(m_cab.usuario.toUpper(), 11, false));
        linha(QString(80, QLatin1Char('=')));
        // The four header lines just written start the page's line count.
        m_contador = 4;
    }

    void rua()
    {
        // When the block does not fit, novaPagina starts the page, and its header, street and
        // supplier blocks follow.
        if (m_contador + 3 > LinhasPagina)
            return novaPagina();
        linha(QString());
        linha(QStringLiteral("Rua : ") + m_rua);
        linha(QString(80, QLatin1Char('=')));
        m_contador += 3;
    }

    // Five lines, counted as five, so that no page runs past its 66 lines.
    void fornecedor()
    {
        if (m_contador + 5 > LinhasPagina)
            return novaPagina();
        linha(QString());
        linha(QStringLiteral("Fornecedor : ") + QString::number(m_fornecedor) + QLatin1Char(' ') + m_fornecedorDes);
        linha(QString(80, QLatin1Char('=')));
        linha(QString());
        // The column heads are 10, 50, 10, 3 and 7 wide, which makes 80 columns to match the item
        // lines.
        linha(alinha(QStringLiteral("Endereco"), 10, true) + alinha(QStringLiteral("Descricao"), 50, true)
              + alinha(QStringLiteral("Codigo"), 10, true) + alinha(QStringLiteral("UN"), 3, true)
              + alinha(QStringLiteral("Qtde"), 7, true));
        m_contador += 5;
    }

    void item(const ItemListagemPro &i, int depois)
    {
        // Example: on the last item with 64 lines used, 64 + 1 + 2 = 67 exceeds 66. The page
        // breaks, so the closing rule does not end up on a page of its own.
        if (m_contador + 1 + depois > LinhasPagina)
            novaPagina();
        linha(alinha(i.endereco, 10, true, true) + alinha(i.descricao, 50, true, true)
              + alinha(QString::number(i.produto).rightJustified(9, QLatin1Char('0')), 10, true, true)
              + alinha(i.unidade, 3, true, true) + QString(7, QLatin1Char('_')));
        ++m_contador;
    }

    SaidaImpressao &m_saida;
    const CabecalhoListagemPro &m_cab;
    int m_pagina = 1;
    int m_contador = 0;
    QString m_rua;
    int m_fornecedor = 0;
    QString m_fornecedorDes;
};

} // namespace

QList<ItemListagemPro> ItensListagemProdutos(int empresa)
{
    // The supplier links are joined inner, so a product prints once per linked supplier and not at
    // all without one. The ordering by address and then supplier is the order Listagem breaks
    // pages on.
    const auto q = AbreConsulta(
        QStringLiteral("Select estend,parcod,pardes,procod,cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254)) "
                       "as des,prounem from est join pro on estempparcod = :0 and estprocod = procod join seg on "
                       "segcod = prosegcod join marcas on marcascod = promarcascod join sseg on ssegcod = prossegcod "
                       "join fpe on fpeprocod = procod and fpeempparcod = estempparcod join par on parcod = "
                       "fpeforparcod Order by estend,parcod,des"),
        empresa);
    QList<ItemListagemPro> itens;
    for (; !q->Eof(); q->Next()) {
        ItemListagemPro i;
        // The fields are read by position, in the select's column order.
        i.endereco = q->Fields()[0]->AsString();
        i.fornecedor = q->Fields()[1]->AsInteger();
        i.fornecedorDes = q->Fields()[2]->AsString();
        i.produto = q->Fields()[3]->AsInteger();
        i.descricao = q->Fields()[4]->AsString();
        i.unidade = q->Fields()[5]->AsString();
        itens << i;
    }
    return itens;
}

void ImprimeListagemProdutos(SaidaImpressao &saida, const CabecalhoListagemPro &cabecalho,
                             const QList<ItemListagemPro> &itens)
{
    // The Listagem is a temporary that holds references to the output and the header only for this
    // call.
    Listagem(saida, cabecalho).imprime(itens);
}

} // namespace kv
