#include "printing/LayoutsNFPedido.h"

#include "core/Documentos.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Decimal.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "printing/CamposNF.h"
#include "printing/QuadroNotaFiscal.h"
#include "printing/TextoImpressao.h"

#include <algorithm>
#include <array>
#include <forward_list>
#include <functional>

namespace kv {

// Unity builds put several files in one translation unit: this file's
// helpers keep to a namespace of their own.
namespace folhasnf {

const QString ESC2 = QStringLiteral("\x1b\x32");  // 1/6-inch line spacing
const QString ESC0 = QStringLiteral("\x1b\x30");  // 1/8-inch line spacing

using camposnf::data;
using camposnf::decimal;
using camposnf::inteiro;
using camposnf::texto;

QString regua(QChar c)
{
    return Replica(c, 127);
}

// One column of the item region: the head, its width and alignment, and
// whether an item's value is cut to the width (the head never is).
struct Coluna {
    const char *titulo;
    int largura;
    QChar modo;
    bool corta;
};
using Colunas = std::array<Coluna, 8>;

// The item columns of the order sheets differ only in the description's
// width and cut and in the CFOP's alignment.
constexpr Colunas colunasItem(int larguraDescricao, bool cortaDescricao, QChar modoCfop)
{
    return {{{"QUANTIDADE", 12, u'e', false},
             {"DESCRICAO", larguraDescricao, u'e', cortaDescricao},
             {"UNIDADE", 9, u'e', false},
             {"CODIGO", 11, u'e', false},
             {"REFERENCIA", 11, u'e', false},
             {"PR.UNIT.", 13, u'd', false},
             {"PR.TOTAL", 13, u'd', false},
             {"CFOP", 6, modoCfop, false}}};
}
constexpr Colunas kColunasAgrupadas = colunasItem(51, true, u'd');   // layouts 2 and 5
constexpr Colunas kColunasPaginadas = colunasItem(50, true, u'c');   // layout 3
constexpr Colunas kColunasInteiras = colunasItem(51, false, u'c');   // layouts 7 and 4

// The values in the columns; `cortes` false keeps every value whole.
QString monta(const Colunas &colunas, const QStringList &valores, bool cortes = true)
{
    QString linha;
    for (size_t i = 0; i < colunas.size(); ++i)
        linha += Alinha(valores.value(static_cast<qsizetype>(i)), colunas[i].largura, QString(colunas[i].modo),
                        cortes && colunas[i].corta);
    return linha;
}

QString titulos(const Colunas &colunas)
{
    QStringList t;
    for (const Coluna &c : colunas)
        t << QString::fromLatin1(c.titulo);
    return monta(colunas, t, false);
}

// The item on the items statement's current row: a fractional quantity
// with its decimals, the unit value from the total (none for a quantity of
// 0), so that the line adds up.
QStringList valoresItem(const TQuery &itens, QStringView mascaraQuantidade = u"#,##0.00")
{
    return {FormataQuantidade(decimal(itens, "nfiqtde"), mascaraQuantidade),
            texto(itens, "prodes"),
            texto(itens, "nfipuveun"),
            Zeros(inteiro(itens, "nfipprocod"), 7),
            texto(itens, "proref"),
            ValorUnitarioLinha(decimal(itens, "nfivt"), decimal(itens, "nfiqtde")),
            FormataValor(decimal(itens, "nfivt")),
            texto(itens, "nfigtcfopcod")};
}

// One product grouping of an invoice (the `lr` record): its items summed.
struct Agrupamento {
    int codigo = 0;
    QString referencia;
    QString descricao;
    QString embalagem;
    QString legenda;      // of the grouping's first item
    QString cfop;         // of the first item
    QString cst;          // of the first item
    QString unidade;
    Decimal quantidade;
    Decimal unitario;     // of the first item
    Decimal total;
    Decimal aliquota;     // ICMS rate of the first item
};

// The grouping row of `codigo`, read again only for another code than the
// row kept in `guardado`.
QVariantList leAgrupamento(QVariantList &guardado, int codigo)
{
    if (guardado.isEmpty() || guardado.value(0).toInt() != codigo)
        guardado = RetornaValor(QStringLiteral("select agr_id,agr_ref,agr_prodes,agr_embalagem,agr_un from agrupamento "
                                               "where agr_id=:0;"),
                                codigo)
                       .toList();
    return guardado;
}

// What the order-sheet layouts share: the invoice's lookups, the head of
// layouts 2, 5 and 3, the instalment lines, the totals and the observation.
class FolhaPedido : public PaginaNotaFiscal
{
protected:
    TrabalhoNotaFiscal *t = nullptr;
    int m_pedido = 0;  // the order of the invoice's first item
    QVariantList m_vendedor;
    QVariantList m_localidade;
    QVariantList m_operacao;

    TQuery &notas() const { return t->Notas(); }
    TQuery &itens() const { return t->Itens(); }
    QString n(const char *campo) const { return texto(notas(), campo); }
    QString cli(const char *campo) const { return t->Cliente().IsEmpty() ? QString() : texto(t->Cliente(), campo); }
    int cliCodigo() const { return t->Cliente().IsEmpty() ? 0 : inteiro(t->Cliente(), "cliparcod"); }
    // The order of the item on the current row (0 past the last).
    int pedidoAtual() const { return itens().Eof() ? 0 : inteiro(itens(), "nfippcod"); }

    void carrega(TrabalhoNotaFiscal &trabalho)
    {
        t = &trabalho;
        t->CarregaNota();
        m_pedido = pedidoAtual();
        m_vendedor = RetornaValor(QStringLiteral("select pvparcod,parfan,pvcodrem,parcel from pv join par on pvcod = :0 "
                                                 "and pvempparcod = :1 and pvparcod=parcod"),
                                  QVariantList{m_pedido, inteiro(notas(), "nfempparcod")})
                         .toList();
        m_localidade = RetornaValor(QStringLiteral("Select loccod,locdes from loc where loccod = :0"),
                                    t->Cliente().IsEmpty() ? 0 : inteiro(t->Cliente(), "cliloccod"))
                           .toList();
        m_operacao = RetornaValor(QStringLiteral("Select opnfcod,opnfdes from opnf where opnfcod = :0"),
                                  inteiro(notas(), "nfopnfcod"))
                         .toList();
    }

    QString linhaOperacao(const QString &rotulo) const
    {
        return rotulo + m_operacao.value(0).toString() + u'-' + m_operacao.value(1).toString();
    }
    QString linhaVendedor() const
    {
        return QStringLiteral("VENDEDOR: ") + m_vendedor.value(0).toString() + QStringLiteral(" - ")
               + m_vendedor.value(1).toString();
    }
    QString linhaLocalidade() const
    {
        return QStringLiteral("LOCALIDADE: ") + m_localidade.value(0).toString() + QStringLiteral(" - ")
               + m_localidade.value(1).toString();
    }

    static QString apelido(int pedido)
    {
        return RetornaValor(QStringLiteral("select pv_apelido from pv where pvcod =:0 and pvempparcod =:1 "),
                            QVariantList{pedido, CodigoEmpresa})
            .toString();
    }

    // Who restocks the customer's shelves, ended by ESC 0; empty when the
    // company does not restock.
    QString abastecimento() const
    {
        if (RetornaValor(QStringLiteral("select conf_usa_abastecimento from conf where confempparcod = :0"),
                         CodigoEmpresa)
                .toString()
            != QLatin1String("S"))
            return QString();
        const int parceiro = inteiro(notas(), "nfparcod");
        const int responsavel =
            RetornaValor(QStringLiteral("select clirespabas from cli where cliparcod = :0"), parceiro).toInt();
        QString linha = QStringLiteral("RESP. ABAST.: ");
        if (responsavel == 0) {
            linha += QStringLiteral("CLIENTE ");
        } else if (responsavel == 1) {
            linha += QStringLiteral("ENTREGADOR ");
        } else {
            const QVariantList f = RetornaValor(QStringLiteral("select clirespabasfunparcod,pardes from cli join par on "
                                                               "parcod = clirespabasfunparcod and cliparcod =:0"),
                                                parceiro)
                                       .toList();
            linha += f.value(0).toString() + QStringLiteral(" - ") + f.value(1).toString();
        }
        return linha + ESC0;
    }

    // The 34 columns of the instalment on the current row.
    static QString parcela(const TQuery &p)
    {
        return Alinha(texto(p, "cprpgcprcod") + u'-' + texto(p, "cprpgcod"), 11, QStringLiteral("e"), true)
               + Alinha(texto(p, "tctdoc"), 4, QStringLiteral("c"), true)
               + Alinha(data(p, "cprpgdvenc"), 11, QStringLiteral("e"), true)
               + Alinha(FormataValor(decimal(p, "cprpgv")), 8, QStringLiteral("e"), false);
    }

    // The instalments, `porLinha` a line and 8 blanks between them; after
    // the last one its line is written even when empty. None: no line.
    void linhasParcelas(int porLinha, const std::function<void(const QString &)> &escreve) const
    {
        TQuery &p = t->Parcelas();
        if (p.IsEmpty())
            return;
        QString linha;
        int naLinha = 0;
        for (p.First(); !p.Eof(); p.Next()) {
            linha += (naLinha > 0 ? QString(8, u' ') : QString()) + parcela(p);
            if (++naLinha == porLinha) {
                escreve(linha);
                linha.clear();
                naLinha = 0;
            }
        }
        escreve(linha);
    }

    // "COND. PAGAMENTO" at line `alvo`, the instalments four a line between
    // two rules (the closing one only when there are instalments).
    void blocoParcelas(int alvo) const
    {
        t->EscreveLinha(QStringLiteral("COND. PAGAMENTO"), alvo);
        t->EscreveLinha(regua(u'='));
        linhasParcelas(4, [this](const QString &linha) { t->EscreveLinha(linha); });
        if (!t->Parcelas().IsEmpty())
            t->EscreveLinha(regua(u'='));
    }

    // The page head of layouts 2, 5 and 3: numbers, seller, the customer
    // block at 1/6 inch, the instalments, the column heads and a blank line.
    void cabecalho(int pedido, bool comApelido, bool comAbastecimento, const Colunas &colunas) const
    {
        const QString e = QStringLiteral("e");
        t->Contador = 0;
        t->EscreveLinha(Alinha(QStringLiteral("PEDIDO: ") + Zeros(pedido, 7), 30, e, false) + QStringLiteral("CONTROLE: ")
                            + Zeros(inteiro(notas(), "nfnum"), 6),
                        1);
        t->EscreveLinha(Alinha(linhaOperacao(QStringLiteral("Op: ")), 40, e, false), 2);
        t->EscreveLinha(Alinha(QStringLiteral("DATA DE EMISSAO: ") + data(notas(), "nfdemi"), 30, e, false)
                            + QStringLiteral("HORA: ") + t->Hora(),
                        4);
        t->EscreveLinha(Alinha(QStringLiteral("CARREGAMENTO: ") + Zeros(inteiro(notas(), "nfpvcarcod"), 7), 30, e, false)
                            + QStringLiteral("PESO: ") + FormataValor(decimal(notas(), "nfpesob")),
                        5);
        t->EscreveLinha(linhaVendedor(), 7);
        t->EscreveLinha(ESC2 + QStringLiteral("CLIENTE: ") + Zeros(cliCodigo(), 9) + QStringLiteral(" - ") + cli("pardes"),
                        9);
        if (comApelido) {
            const QString a = apelido(pedido);
            if (!a.isEmpty())
                t->EscreveLinha(QStringLiteral("APELIDO: ") + a);
        }
        t->EscreveLinha(QStringLiteral("NOME FANTASIA: ") + cli("parfan"));
        t->EscreveLinha(QStringLiteral("C.N.P.J./C.P.F.: ") + FormataCNPJCPF(cli("parcnpjcpf"))
                        + QStringLiteral("       I.E.: ") + cli("parierg"));
        t->EscreveLinha(QStringLiteral("ENDERECO: ") + cli("cliruaent") + u' ' + cli("clibaient"));
        t->EscreveLinha(QStringLiteral("CIDADE: ") + cli("mundes") + u'-' + cli("munufsigla") + QStringLiteral("    CEP: ")
                        + cli("clicepent") + QStringLiteral("    FONE: ") + cli("clifoneent"));
        t->EscreveLinha(linhaLocalidade() + ESC0);
        if (comAbastecimento) {
            const QString a = abastecimento();
            if (!a.isEmpty())
                t->EscreveLinha(a);
        }
        blocoParcelas(15);
        t->EscreveLinha(titulos(colunas), t->Contador + 2);
        t->EscreveLinha(QStringLiteral(" "));
    }

    // The item count and the invoice's total, right-aligned in `largura`.
    QString totais(const Decimal &itens, int largura = 79) const
    {
        return Alinha(QStringLiteral("QTDE DE ITENS: ") + itens.format(u"0000"), 47, QStringLiteral("e"), false)
               + Alinha(QStringLiteral("VALOR TOTAL: ") + FormataValor(decimal(notas(), "nfvc")), largura,
                        QStringLiteral("d"), false);
    }

    // The invoice's observation wrapped at 131 characters, its line breaks
    // as blanks and its blank lines kept.
    QStringList observacao() const { return QuebraTexto(n("nfobs"), 131, true, true); }

    // Two blank lines, " Observacao:", a blank line and at most `maximo`
    // lines of the observation.
    void blocoObservacao(qsizetype maximo = -1) const
    {
        t->EscreveLinha(QStringLiteral(" "));
        t->EscreveLinha(QStringLiteral(" "));
        t->EscreveLinha(QStringLiteral(" Observacao:"));
        t->EscreveLinha(QStringLiteral(" "));
        const QStringList linhas = observacao();
        for (const QString &l : maximo < 0 ? linhas : linhas.mid(0, maximo))
            t->EscreveLinha(l);
    }
};

// Layouts 2 and 5: one continuous run per invoice, the items of a product
// grouping summed into one line after the ungrouped ones. Layout 5 has no
// nickname, restocking or discount lines and counts its volumes from the
// ungrouped items' quantities.
class FolhaAgrupada : public FolhaPedido
{
public:
    explicit FolhaAgrupada(bool layout5) : m_layout5(layout5) {}

    void ImprimeNota(TrabalhoNotaFiscal &trabalho) override
    {
        carrega(trabalho);
        std::forward_list<Agrupamento> lr;
        const Decimal desconto = agrupa(lr);
        itens().First();

        cabecalho(m_pedido, !m_layout5, !m_layout5, kColunasAgrupadas);
        Decimal quantidadeItens;
        Decimal volumes;
        for (; !itens().Eof(); itens().Next()) {
            if (inteiro(itens(), "est_agrupamento") > 0)
                continue;
            t->EscreveLinha(monta(kColunasAgrupadas, valoresItem(itens())));
            quantidadeItens += 1;
            volumes += decimal(itens(), "nfiqtde");
        }
        for (const Agrupamento &a : lr) {
            const QString unit = ValorUnitarioLinha(a.total, a.quantidade);
            t->EscreveLinha(monta(kColunasAgrupadas,
                                  {FormataQuantidade(a.quantidade, u"#,##0.00"), a.descricao + u' ' + a.embalagem + u' ' + a.legenda,
                                   a.unidade, Zeros(a.codigo, 7), a.referencia, unit, FormataValor(a.total), a.cfop},
                                  false));
            quantidadeItens += a.quantidade;
        }
        if (!m_layout5 && desconto > Decimal()) {
            t->EscreveLinha(QStringLiteral(" "), 25);
            t->EscreveLinha(Alinha(QStringLiteral(" Desconto Incondicional : "), 107, QStringLiteral("d"), true)
                            + Alinha(desconto.format(u"##,##0.00"), 13, QStringLiteral("d"), true));
            t->EscreveLinha(QStringLiteral(" "));
        }
        t->EscreveLinha(regua(u'='), 27);
        const Decimal volumesImpressos = m_layout5 ? volumes : decimal(notas(), "nfvol");
        t->EscreveLinha(Alinha(QStringLiteral("QTDE DE VOLUMES: ") + volumesImpressos.format(u"#0000"), 30,
                               QStringLiteral("e"), false)
                        + totais(quantidadeItens, 49));
        t->EscreveLinha(regua(u'='));
        blocoObservacao();
    }

private:
    // Walks the items once: the unconditional discount (what the items
    // were sold for above their totals) and the groupings, newest first.
    Decimal agrupa(std::forward_list<Agrupamento> &lr)
    {
        Decimal desconto;
        for (itens().First(); !itens().Eof(); itens().Next()) {
            const Decimal quantidade = decimal(itens(), "nfiqtde");
            const Decimal total = decimal(itens(), "nfivt");
            const Decimal vendido = decimal(itens(), "nfi_val_vendido") * quantidade;
            if (vendido > total)
                desconto += vendido - total;
            const int codigo = inteiro(itens(), "est_agrupamento");
            if (codigo <= 0)
                continue;
            auto it = std::find_if(lr.begin(), lr.end(), [codigo](const Agrupamento &a) { return a.codigo == codigo; });
            if (it != lr.end()) {
                it->quantidade += quantidade;
                it->total += total;
                continue;
            }
            const QVariantList g = leAgrupamento(m_agrupamento, codigo);
            lr.push_front({codigo, g.value(1).toString(), g.value(2).toString(), g.value(3).toString(),
                           texto(itens(), "gtlegenda"), texto(itens(), "nfigtcfopcod"), texto(itens(), "nfigtcst"),
                           g.value(4).toString(), quantidade, decimal(itens(), "vun"), total,
                           decimal(itens(), "nfialiqicms")});
        }
        return desconto;
    }

    bool m_layout5;
    // The last grouping row read, kept for one print job: a grouping
    // renamed since the last job prints as it stands now.
    QVariantList m_agrupamento;
};

// Layout 3: the whole head (instalments included) on every page; a page
// takes items while it holds 35 lines or fewer.
class FolhaPaginada : public FolhaPedido
{
public:
    void ImprimeNota(TrabalhoNotaFiscal &trabalho) override
    {
        carrega(trabalho);
        pagina();
        m_itens = 0;
        for (; !itens().Eof(); itens().Next()) {
            if (t->Contador > 35) {
                t->AvancaPagina();
                pagina();
            }
            t->EscreveLinha(monta(kColunasPaginadas, valoresItem(itens())));
            ++m_itens;
        }
        // The closing block goes to a new page when it does not fit the
        // page's lines (the rule on line 27 at the earliest), and so does
        // an observation line that does not.
        const QStringList obs = observacao();
        if (std::max(t->Contador + 1, 27) + 1 + 4 + obs.size() > kLinhasPagina3 && t->Contador > 26) {
            t->AvancaPagina();
            pagina();
        }
        t->EscreveLinha(regua(u'='), 27);
        t->EscreveLinha(totais(m_itens));
        for (const QString &l : {QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" Observacao:"),
                                 QStringLiteral(" ")})
            t->EscreveLinha(l);
        for (const QString &l : obs) {
            if (t->Contador + 1 > kLinhasPagina3) {
                t->AvancaPagina();
                pagina();
            }
            t->EscreveLinha(l);
        }
    }

private:
    // The lines a page holds: the page length the layout sets (ESC C 44,
    // in lines of 1/8 inch) less the two that the customer block's five
    // line feeds at 1/6 inch take beyond their own.
    static constexpr int kLinhasPagina3 = 42;

    // The order of the item that opens the page heads it.
    void pagina()
    {
        cabecalho(pedidoAtual(), true, true, kColunasPaginadas);
    }

    int m_itens = 0;  // the invoice's items, on every page
};

// Layout 7: no margin, every line after the previous one; a page ends with
// a dashed rule once its count reaches 27, and the next repeats the head and
// the column heads. The count is the layout's own: the head adds 8 for its
// seven lines and the instalment heading 2 for its three.
class FolhaCompacta : public FolhaPedido
{
public:
    void ImprimeNota(TrabalhoNotaFiscal &trabalho) override
    {
        carrega(trabalho);
        m_itens = 0;
        cabecalho();
        t->ImprimeLinha(QStringLiteral(" "));
        t->ImprimeLinha(QStringLiteral("COND. PAGAMENTO"));
        t->ImprimeLinha(regua(u'='));
        m_linhas += 2;
        linhasParcelas(3, [this](const QString &linha) {
            t->ImprimeLinha(linha);
            ++m_linhas;
        });
        colunas();
        for (; !itens().Eof(); itens().Next()) {
            if (m_linhas >= 27)
                novaPagina();
            t->ImprimeLinha(monta(kColunasInteiras, valoresItem(itens())));
            ++m_linhas;
            ++m_itens;
        }
        // The closing block, and each observation line, go to a new page
        // when they do not fit the form's 33 lines.
        const QStringList obs = observacao();
        if (t->LinhasEscritas() + 4 + obs.size() > kLinhasFormulario7)
            novaPagina();
        t->ImprimeLinha(regua(u'='));
        t->ImprimeLinha(totais(m_itens));
        m_linhas += 2;
        t->ImprimeLinha(QStringLiteral(" "));
        t->ImprimeLinha(QStringLiteral(" Observacao:"));
        m_linhas += 2;
        for (qsizetype k = 0; k < obs.size(); ++k) {
            // A line that is not the last leaves room for the dashed rule.
            if (t->LinhasEscritas() + (k + 1 == obs.size() ? 1 : 2) > kLinhasFormulario7)
                novaPagina();
            t->ImprimeLinha(obs[k]);
            ++m_linhas;
        }
    }

private:
    void cabecalho()
    {
        const QString e = QStringLiteral("e");
        m_linhas = 0;
        t->ImprimeLinha(Alinha(QStringLiteral("PEDIDO: ") + Zeros(pedidoAtual(), 7), 67, e, false)
                        + Alinha(QStringLiteral("DATA DE EMISSAO: ") + data(notas(), "nfdemi"), 45, e, false)
                        + QStringLiteral("HORA: ") + t->Hora());
        t->ImprimeLinha(Alinha(linhaOperacao(QStringLiteral("Op: ")), 67, e, true)
                        + Alinha(QStringLiteral("CARREGAMENTO: ") + Zeros(inteiro(notas(), "nfpvcarcod"), 7), 45, e, false)
                        + QStringLiteral("PESO: ") + FormataValor(decimal(notas(), "nfpesob")));
        t->ImprimeLinha(Alinha(linhaVendedor(), 67, e, true)
                        + Alinha(QStringLiteral("CONTROLE: ") + Zeros(inteiro(notas(), "nfnum"), 6), 48, e, false));
        t->ImprimeLinha(QStringLiteral(" "));
        t->ImprimeLinha(Alinha(QStringLiteral("CLIENTE: ") + Zeros(cliCodigo(), 9), 20, e, true)
                        + Alinha(QStringLiteral(" - ") + cli("pardes"), 47, e, true)
                        + Alinha(QStringLiteral("ENDERECO: ") + cli("cliruaent"), 30, e, true) + u' ' + cli("clibaient"));
        t->ImprimeLinha(Alinha(QStringLiteral("NOME FANTASIA: ") + cli("parfan"), 67, e, false)
                        + Alinha(QStringLiteral("CIDADE: ") + cli("mundes"), 15, e, true)
                        + Alinha(u'-' + cli("munufsigla"), 10, e, false)
                        + Alinha(QStringLiteral("CEP: ") + cli("clicepent"), 15, e, false)
                        + Alinha(QStringLiteral("FONE: ") + cli("clifoneent"), 23, e, false));
        t->ImprimeLinha(Alinha(QStringLiteral("C.N.P.J./C.P.F.: ") + FormataCNPJCPF(cli("parcnpjcpf")), 37, e, false)
                        + Alinha(QStringLiteral("I.E.: ") + cli("parierg"), 30, e, false) + linhaLocalidade());
        m_linhas += 8;
        const QString a = abastecimento();
        if (!a.isEmpty()) {
            t->ImprimeLinha(a);
            ++m_linhas;
        }
    }

    void colunas()
    {
        t->ImprimeLinha(regua(u'='));
        t->ImprimeLinha(titulos(kColunasInteiras));
        t->ImprimeLinha(QStringLiteral(" "));
        m_linhas += 3;
    }

    // The dashed rule, the form feed with its line end, the head and the
    // column heads.
    void novaPagina()
    {
        t->ImprimeLinha(regua(u'-'));
        t->QuebraPagina();
        cabecalho();
        colunas();
    }

    // The page length the layout sets (ESC C 33).
    static constexpr int kLinhasFormulario7 = 33;
    int m_linhas = 0;
    int m_itens = 0;  // the invoice's items, on every page
};

// Layout 4: each invoice twice, two copies one below the other, each read
// afresh and never paged; quantities with three decimals. A copy longer than
// half the form leaves no room for the second below it: on a port the
// second starts on a form of its own.
class FolhaDupla : public FolhaPedido
{
public:
    void ImprimeNota(TrabalhoNotaFiscal &trabalho) override
    {
        copia(trabalho);
        if (2 * t->Contador > kLinhasFormulario4)
            t->AvancaPagina();
        copia(trabalho);
    }

private:
    // The page length the layout sets (ESC C 88).
    static constexpr int kLinhasFormulario4 = 88;

    void copia(TrabalhoNotaFiscal &trabalho)
    {
        const QString e = QStringLiteral("e");
        carrega(trabalho);
        t->Contador = 0;
        t->EscreveLinha(Alinha(QStringLiteral("PEDIDO: ") + Zeros(m_pedido, 7), 30, e, false)
                            + Alinha(QStringLiteral("CONTROLE: ") + Zeros(inteiro(notas(), "nfnum"), 6), 30, e, false)
                            + Alinha(linhaOperacao(QStringLiteral("Operacao: ")), 60, e, false),
                        1);
        t->EscreveLinha(Alinha(QStringLiteral("DATA DE EMISSAO: ") + data(notas(), "nfdemi"), 30, e, false)
                            + Alinha(QStringLiteral("HORA: ") + t->Hora(), 30, e, false)
                            + Alinha(QStringLiteral("CARREGAMENTO: ") + Zeros(inteiro(notas(), "nfpvcarcod"), 7), 30, e,
                                     false)
                            + Alinha(QStringLiteral("PESO: ") + FormataValor(decimal(notas(), "nfpesob")), 20, e, false),
                        3);
        t->EscreveLinha(linhaVendedor(), 5);
        t->EscreveLinha(Alinha(QStringLiteral("CLIENTE: ") + Zeros(cliCodigo(), 9) + QStringLiteral(" - ") + cli("pardes"),
                               65, e, false)
                            + Alinha(QStringLiteral("C.N.P.J./C.P.F.: ") + FormataCNPJCPF(cli("parcnpjcpf")), 60, e, false),
                        7);
        t->EscreveLinha(Alinha(QStringLiteral("NOME FANTASIA: ") + cli("parfan"), 65, e, false)
                            + Alinha(QStringLiteral("I.E.: ") + cli("parierg"), 60, e, false),
                        8);
        t->EscreveLinha(Alinha(QStringLiteral("ENDERECO: ") + cli("cliruaent") + u' ' + cli("clibaient"), 65, e, false)
                            + Alinha(QStringLiteral("CIDADE: ") + cli("mundes") + u'-' + cli("munufsigla"), 49, e, false)
                            + Alinha(QStringLiteral("CEP: ") + cli("clicepent"), 14, e, true),
                        9);
        t->EscreveLinha(Alinha(QStringLiteral("FONE: ") + cli("clifoneent"), 65, e, false)
                            + Alinha(linhaLocalidade(), 60, e, true),
                        10);
        blocoParcelas(12);
        t->EscreveLinha(titulos(kColunasInteiras), t->Contador + 2);
        t->EscreveLinha(QStringLiteral(" "));
        int quantidade = 0;
        for (; !itens().Eof(); itens().Next()) {
            t->EscreveLinha(monta(kColunasInteiras, valoresItem(itens(), u"#,##0.000")));
            ++quantidade;
        }
        t->EscreveLinha(regua(u'='), 35);
        t->EscreveLinha(totais(quantidade));
        blocoObservacao(3);
        t->EscreveLinha(regua(u'.'), 42);
        t->EscreveLinha(QStringLiteral(" "));
    }
};

} // namespace folhasnf

std::unique_ptr<PaginaNotaFiscal> PaginaLayout2()
{
    return std::make_unique<folhasnf::FolhaAgrupada>(false);
}

std::unique_ptr<PaginaNotaFiscal> PaginaLayout5()
{
    return std::make_unique<folhasnf::FolhaAgrupada>(true);
}

std::unique_ptr<PaginaNotaFiscal> PaginaLayout3()
{
    return std::make_unique<folhasnf::FolhaPaginada>();
}

std::unique_ptr<PaginaNotaFiscal> PaginaLayout7()
{
    return std::make_unique<folhasnf::FolhaCompacta>();
}

std::unique_ptr<PaginaNotaFiscal> PaginaLayout4()
{
    return std::make_unique<folhasnf::FolhaDupla>();
}

} // namespace kv
