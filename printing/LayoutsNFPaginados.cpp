/*
 * Prints invoices on continuous forms, one class per layout, each placing its head, item lines,
 * observation lines and footers at fixed form lines. FolhaContinuadaNF::ImprimeNota runs a form's
 * ImprimeFolhas twice: first as a count that writes nothing, then for real, so each page label can
 * show the total number of pages. Every ImprimeFolhas keeps the same order: set t, load the
 * invoice's rows and line counts in carrega, set page 1 and print the head, then the items and the
 * observation lines (each behind CabeNaPagina), then the last page's footer. CabeNaPagina closes a
 * full page with a "Continua" line and the form's continuation footer, advances, and reprints the
 * head. The helpers in folhascontnf align text, write figures and report those that overflow.
 */
#include "printing/LayoutsNFPaginados.h"

#include "core/Documentos.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Decimal.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "printing/CamposNF.h"
#include "printing/ObservacaoPedidoNota.h"
#include "printing/TextoImpressao.h"

#include <algorithm>
#include <forward_list>
#include <functional>

namespace kv {

void FolhaContinuadaNF::ImprimeNota(TrabalhoNotaFiscal &trabalho)
{
    // The counting pass lays the invoice out as the print does and writes
    // nothing: every page then prints the number of pages it really takes.
    {
        // SoContagem lives only inside this block, so the printing pass below runs without it.
        const TrabalhoNotaFiscal::SoContagem contagem(trabalho);
        m_paginasContadas = 0;
        ImprimeFolhas(trabalho);
        // m_pagina now holds the last page the count reached, since every break increments it; a
        // one-page invoice gives 1.
        m_paginasContadas = m_pagina;
    }
    // The count advanced trabalho.Contador; the printing pass starts it from 0 again.
    trabalho.Contador = 0;
    ImprimeFolhas(trabalho);
    // Reset so the next invoice's counting pass again works with a total of one page.
    m_paginasContadas = 0;
}

void FolhaContinuadaNF::CalculaPaginas()
{
    // During the counting pass m_paginasContadas is 0, so every label reads "/01". In the printing
    // pass it holds the count's result: 3 gives "01/03", "02/03", "03/03". The max keeps a zero
    // from showing "/00".
    m_paginas = std::max(m_paginasContadas, 1);
}

void FolhaContinuadaNF::CabeNaPagina(int linhas)
{
    if (semQuebra() || m_totalLinhas == m_capacidade
        || m_linhasPagina + linhas - 1 <= m_capacidade - m_continuacao.reserva)
        return;
    // The break line is asterisks, " Continua " and asterisks, placed on the continuation's line
    // of the form.
    t->EscreveLinha(Replica(u'*', m_continuacao.antes) + QStringLiteral(" Continua ")
                        + Replica(u'*', m_continuacao.depois),
                    m_continuacao.linha);
    RodapeContinuacao();
    AvancaPaginaContinuada();
    // The closing footer has already printed the old page number; m_pagina rises only after the
    // advance, so the new head's Folha() shows the next page.
    ++m_pagina;
    Cabecalho();
}

void FolhaContinuadaNF::IniciaPagina()
{
    // Each form's Cabecalho calls this, so every page restarts both the line counter and the body
    // numbering.
    t->Contador = 0;
    m_linhasPagina = 1;
}

int FolhaContinuadaNF::CapacidadeDaFolha(int configurada) const
{
    // The configured count goes through CapacidadeFolhaNF together with the continuation's body,
    // line and reserve values.
    return CapacidadeFolhaNF(configurada, m_continuacao.corpo, m_continuacao.linha, m_continuacao.reserva);
}

QString FolhaContinuadaNF::Folha() const
{
    // Page 2 of 5 reads "02/05".
    return Zeros(m_pagina, 2) + u'/' + Zeros(m_paginas, 2);
}

// Unity builds put several files in one translation unit: this file's
// helpers keep to a namespace of their own.
namespace folhascontnf {

QString E(const QString &texto, int largura, bool corta = true)
{
    // E, D and C align left, right and centred through Alinha; `corta` is passed on, and the forms
    // set it false for the X mark and some number lines.
    return Alinha(texto, largura, QStringLiteral("e"), corta);
}

QString D(const QString &texto, int largura, bool corta = true)
{
    return Alinha(texto, largura, QStringLiteral("d"), corta);
}

QString C(const QString &texto, int largura, bool corta = true)
{
    return Alinha(texto, largura, QStringLiteral("c"), corta);
}

QString brancos(int n)
{
    return QString(n, u' ');
}

// Figures: never cut (see LinhaTexto).
LinhaTexto FE(const QString &texto, int largura, const char *campo)
{
    // The field name travels with the figure and is what an overflow report names, e.g. "nfivt"
    // for a total too wide for its cell.
    return Figura(texto, largura, u'e', QString::fromLatin1(campo));
}

LinhaTexto FD(const QString &texto, int largura, const char *campo)
{
    return Figura(texto, largura, u'd', QString::fromLatin1(campo));
}

LinhaTexto FC(const QString &texto, int largura, const char *campo)
{
    return Figura(texto, largura, u'c', QString::fromLatin1(campo));
}

// A line with figures on line `alvo`: its overflow mark written, then the
// refusal.
void escreve(TrabalhoNotaFiscal *t, const LinhaTexto &linha, int alvo = 0)
{
    QStringList estouros;
    // Resolve fills `estouros` with the figures that did not fit; an `alvo` of 0 gives the line no
    // target.
    t->EscreveLinha(linha.Resolve(&estouros), alvo);
    VerificaEstouros(estouros);
}

// An item line, which may continue on the next line; the lines written.
int escreveItem(TrabalhoNotaFiscal *t, const LinhaTexto &linha, int alvo)
{
    QStringList estouros;
    // A long item may resolve to several lines. Only the first goes to `alvo`, and the rest follow
    // without targets. The returned count is what callers add to m_linhasPagina, so a two-line
    // item uses two body lines.
    const QStringList linhas = linha.ResolveLinhas(&estouros, 0, true);
    for (qsizetype i = 0; i < linhas.size(); ++i)
        t->EscreveLinha(linhas[i], i == 0 ? alvo : 0);
    VerificaEstouros(estouros);
    return static_cast<int>(linhas.size());
}

using camposnf::data;
using camposnf::decimal;
using camposnf::inteiro;
using camposnf::texto;

QString valor(const Decimal &v)
{
    return FormataValor(v);
}

// A street and its district; nothing when both are missing.
QString ruaBairro(const QString &rua, const QString &bairro)
{
    // With one part only, e.g. street "Rua A" and no district, the result is "Rua A, ".
    return rua.isEmpty() && bairro.isEmpty() ? QString() : rua + QStringLiteral(", ") + bairro;
}

// A column of a RetornaValor row.
QString col(const QVariantList &linha, int i)
{
    // QList::value returns a null QVariant past the end, so a lookup that found no row (an empty
    // list) yields empty text in every column.
    return linha.value(i).toString();
}

const QByteArray ESCJ18("\x1bJ\x12");  // paper feed of 18/216 inch

// What the three forms share: the invoice's lookups, the X of the nature,
// the instalments' walk and the item capacity.
class FolhaNF31 : public FolhaContinuadaNF
{
protected:
    using FolhaContinuadaNF::FolhaContinuadaNF;

    // These accessors read through t, so they work only after ImprimeFolhas has set it.
    TQuery &notas() const { return t->Notas(); }
    TQuery &itens() const { return t->Itens(); }
    TQuery &parcelas() const { return t->Parcelas(); }
    QString n(const char *campo) const { return texto(notas(), campo); }
    int ni(const char *campo) const { return inteiro(notas(), campo); }
    Decimal nd(const char *campo) const { return decimal(notas(), campo); }
    // Without a customer row, every customer field reads empty.
    QString cli(const char *campo) const { return t->Cliente().IsEmpty() ? QString() : texto(t->Cliente(), campo); }
    QString nomeCliente() const { return cli("pardes") + QStringLiteral(" - ") + cli("cliparcod"); }
    // Invoice 315 gives "000315".
    QString numero() const { return Zeros(ni("nfnum"), 6); }

    // "X" at the left of 15 columns for an outgoing invoice, at the right
    // for an incoming one.
    QString marcaNatureza() const
    {
        return Alinha(QStringLiteral("X"), 15, n("opnfnat") == u"E" ? QStringLiteral("d") : QStringLiteral("e"),
                      false);
    }

    // "Diversos" when `contagem` of the items' CFOPs is above 1, otherwise
    // the one CFOP (0 without items).
    QString textoCfop(const char *contagem) const
    {
        // The CFOP count runs first, with `contagem` pasted into the statement. Folha13's
        // "count(nfigtcfopcod)" counts item rows, so two items with the same CFOP already give
        // "Diversos"; "count(distinct nfigtcfopcod)" needs two different CFOPs. Otherwise the
        // single CFOP is read, and with no items its null prints as "0".
        const QVariantList chave = t->ChaveNota();
        const QString onde = QStringLiteral(" from nfi where nfinfnum = :0 and nfinfserie = :1 and nfinfparcod = :2 "
                                            "and nfinfempparcod = :3");
        if (RetornaValor(QStringLiteral("Select ") + QString::fromLatin1(contagem) + onde, chave).toInt() > 1)
            return QStringLiteral("Diversos");
        const QString primeiro = QStringLiteral("Select distinct nfigtcfopcod") + onde + QStringLiteral(" limit 1");
        return QString::number(RetornaValor(primeiro, chave).toLongLong());
    }

    QString inscricaoSubstituto() const
    {
        // Reads the state registration (ufie) of the state of nfparcod's town: the delivery town
        // for a customer and, through the union, the partner's own town when it is not a customer.
        // With no row the result is empty.
        return RetornaValor(QStringLiteral("Select ufie from uf join (select cliparcod,munufsigla from cli join mun on "
                                           "climuncodent = muncod union (select p.parcod,munufsigla from par as p join "
                                           "mun on p.parmuncod=muncod join (select parcod from par except select "
                                           "cliparcod from cli) as p2 on p.parcod=p2.parcod)) as m on ufsigla = "
                                           "munufsigla where cliparcod=:0"),
                            ni("nfparcod"))
            .toString();
    }

    int capacidadeConfigurada() const
    {
        // Reads the value for the invoice's operation and company. With no such row the result
        // converts to 0, which is still passed to CapacidadeDaFolha.
        return RetornaValor(QStringLiteral("Select elqinf from el join eol on eolopnfcod=:0 and eolempparcod=:1 and "
                                           "eollaycod=ellaycod and eolempparcod=elempparcod"),
                            QVariantList{ni("nfopnfcod"), ni("nfempparcod")})
            .toInt();
    }

    int capacidade() const { return CapacidadeDaFolha(capacidadeConfigurada()); }

    QString mensagemEmpresa() const
    {
        // The message of CodigoEmpresa's conf row; empty when there is none.
        return RetornaValor(QStringLiteral("select confmensnf from conf where confempparcod=:0"), CodigoEmpresa)
            .toString();
    }

    // nftf "C" gives "1"; any other value, empty included, gives "2".
    QString digitoFrete() const { return n("nftf") == u"C" ? QStringLiteral("1") : QStringLiteral("2"); }

    // The instalments from the first, `porLinha` to a line, at most `linhas`
    // lines, the first at line `alvo`; the statement is left where the
    // walk leaves it: on the row after the last one printed, or on the last
    // row when they ran out (the footer's collection type reads it there).
    // With `completa`, a line whose rows ran out is written with blanks.
    void linhasParcelas(int alvo, int porLinha, int linhas, bool completa,
                        const std::function<QString(const TQuery &)> &parcela, int largura, int prefixo,
                        int sufixo)
    {
        TQuery &p = parcelas();
        p.First();
        for (int l = 0; l < linhas; ++l) {
            QString linha;
            int naLinha = 0;
            for (int k = 0; k < porLinha; ++k) {
                // When the rows have run out, a slot becomes `largura` blanks with `completa`,
                // keeping the columns to its right in place; without `completa` the slot is
                // skipped.
                if (p.Eof() || p.IsEmpty()) {
                    if (completa)
                        linha += brancos(largura);
                    continue;
                }
                linha += parcela(p);
                ++naLinha;
                p.Next();
            }
            // Without `completa`, a line with no rows ends the walk, so empty instalment lines are
            // never written. With it, all `linhas` lines are written: Folha13 (one per line, three
            // lines, 48 wide, 6 and 72 blanks) writes three 126-column lines even for a single
            // instalment.
            if (naLinha == 0 && !completa)
                break;
            t->EscreveLinha(brancos(prefixo) + linha + brancos(sufixo), l == 0 ? alvo : 0);
        }
        // The forms that take nine stop on the row past the ninth.
        if (!completa && !p.Eof() && !p.IsEmpty())
            p.Next();
    }

    // Reads the row where the head's linhasParcelas left the statement, so it depends on the head
    // of the page having run.
    QString tipoCobranca() const { return parcelas().IsEmpty() ? QString() : texto(parcelas(), "tctdoc"); }

    // The order of `pedido` with its seller.
    QVariantList pedido(int pedido) const
    {
        // The columns are pvparcod, pardes, pvcodrem, pvpedcli and parcel, in that order; callers
        // read them by index through col, and no order gives an empty list.
        return RetornaValor(QStringLiteral("select pvparcod,pardes,pvcodrem,pvpedcli,parcel from pv join par on pvcod = "
                                           ":0 and pvempparcod = :1 and pvparcod=parcod"),
                            QVariantList{pedido, ni("nfempparcod")})
            .toList();
    }

    // The order of the items statement's last row (0 without items).
    int ultimoPedido() const
    {
        if (itens().IsEmpty())
            return 0;
        // Leaves the items statement on its last row; callers that walk the items again start with
        // First.
        itens().Last();
        return inteiro(itens(), "nfippcod");
    }

    // The observation lines, each counted on its page as an item line is.
    void imprimeObservacoes(QStringList &linhas, int alvo)
    {
        // The list is consumed with takeFirst and is empty afterwards. Each line gets a one-line
        // fit test and counts one body line.
        while (!linhas.isEmpty()) {
            CabeNaPagina();
            t->EscreveLinha(linhas.takeFirst(), alvo);
            ++m_linhasPagina;
        }
    }
};

// Layout 13: 88 lines, a paper feed at every page head (into the file
// too), one "Classificacao: " line per lot under its item, the page labels
// at the top, in the footer and at the bottom.
class Folha13 : public FolhaNF31
{
public:
    Folha13() : FolhaNF31({56, 119, 6, 2, 23}) {}

    void ImprimeFolhas(TrabalhoNotaFiscal &trabalho) override
    {
        // t must be set first, since every lookup below reads through it.
        t = &trabalho;
        // carrega comes before the head, which prints m_cfop and m_substituto and the page label
        // that CalculaPaginas sets.
        carrega();
        m_pagina = 1;
        Cabecalho();
        m_quantidade = Decimal();
        for (itens().First(); !itens().Eof(); itens().Next()) {
            // The item and its lots stay on one page.
            const LinhaTexto linha = linhaItem();
            abreLotes();
            // ResolveLinhas with no overflow list only counts the item's lines. Adding the lots'
            // row count asks for room for the whole block, so a two-line item with three lots
            // breaks the page before the item when fewer than five lines are left.
            CabeNaPagina(static_cast<int>(linha.ResolveLinhas(nullptr, 0, true).size()) + m_lotes->RecordCount());
            imprimeItem(linha);
        }
        // The observation lines go after the items, targeted at the body's first line.
        imprimeObservacoes(m_observacoes, LinhaCorpo());
        rodapeFinal();
    }

protected:
    void Cabecalho() override
    {
        IniciaPagina();
        // The company's CNPJ/CPF and parierg are read again for every page head; an empty result
        // leaves both blank.
        const QVariantList empresa =
            RetornaValor(QStringLiteral("select parcnpjcpf,parierg from par where parcod=:0"), CodigoEmpresa).toList();
        // The feed goes out at the start of every page head, before the first targeted line.
        t->Escreve(ESCJ18);
        const QString b6 = brancos(6);
        // 125 blanks, then the number, " - " and the page label: page 1 of 2 of invoice 88 reads
        // "000088 - 01/02".
        t->EscreveLinha(brancos(125) + numero() + QStringLiteral(" - ") + Folha(), 2);
        t->EscreveLinha(brancos(97) + marcaNatureza(), 3);
        t->EscreveLinha(brancos(89) + C(FormataCNPJCPF(col(empresa, 0)), 31), 6);
        t->EscreveLinha(b6 + E(n("opnfdes"), 45) + C(m_cfop, 12) + E(m_substituto, 33) + C(col(empresa, 1), 10), 8);
        t->EscreveLinha(b6 + E(nomeCliente(), 89) + E(FormataCNPJCPF(cli("parcnpjcpf")), 24) + brancos(3)
                            + E(data(notas(), "nfdemi"), 10),
                        11);
        t->EscreveLinha(b6 + E(cli("cliruaent"), 73) + E(cli("clibaient"), 27) + E(cli("clicepent"), 16)
                            + D(data(notas(), "nfdsai"), 10),
                        13);
        t->EscreveLinha(b6 + E(cli("mundes"), 68) + E(cli("clifoneent"), 16) + C(cli("munufsigla"), 2)
                            + C(cli("parierg"), 18) + brancos(12) + D(t->Hora(), 10),
                        15);
        linhasParcelas(18, 1, 3, true,
                       [this](const TQuery &p) {
                           // The label is the invoice number, "-" and the instalment code; the
                           // value carries a trailing blank inside its centred cell.
                           return E(n("nfnum") + u'-' + texto(p, "cprpgcod"), 16)
                                  + C(valor(decimal(p, "cprpgv")) + u' ', 17) + D(data(p, "cprpgdvenc"), 15);
                       },
                       48, 6, 72);
    }

    void RodapeContinuacao() override
    {
        const QString b6 = brancos(6);
        // On a continued page these six lines carry asterisks instead of values. The page label at
        // 71 and five short asterisk lines follow, then the same bottom line as the last page.
        for (const int linha : {57, 60, 62, 65, 67, 69})
            t->EscreveLinha(b6 + Replica(u'*', 134), linha);
        t->EscreveLinha(b6 + QStringLiteral(" FOLHA ") + Folha(), 71);
        for (int i = 0; i < 5; ++i)
            t->EscreveLinha(b6 + Replica(u'*', 51));
        linhaFinal();
    }

private:
    void carrega()
    {
        const QVariantList chave = t->ChaveNota();
        // This counts every CFOP row, not distinct ones (see textoCfop).
        m_cfop = textoCfop("count(nfigtcfopcod)");
        m_substituto = inscricaoSubstituto();
        t->CarregaNota();
        // One counted line per lot row and per item row; an item description that wraps adds
        // nothing here.
        m_totalLinhas =
            RetornaValor(QStringLiteral("select count(*) from nfilote where nfiltnfnum = :0 and nfiltnfserie = :1 and "
                                        "nfiltnfparcod = :2 and nfiltnfempparcod = :3"),
                         chave)
                .toInt()
            + RetornaValor(QStringLiteral("Select count(*) from nfi where nfinfnum=:0 and nfinfserie=:1 and "
                                          "nfinfparcod=:2 and nfinfempparcod=:3"),
                           chave)
                  .toInt();
        m_capacidade = capacidade();
        QStringList partes{QStringLiteral(" "), n("nfobs")};
        // The operation code whose type is 'AC'. Its invoices leave the company message out; when
        // no such operation exists the code reads 0.
        const int acerto = RetornaValor(QStringLiteral("select opnfcod from opnf where opnftopnfcod='AC'")).toInt();
        if (ni("nfopnfcod") != acerto)
            partes << mensagemEmpresa();
        // A blank, nfobs and the message are joined with CRLF and wrapped at 129 columns; each
        // wrapped line adds one counted line.
        m_observacoes = QuebraTexto(partes.join(QStringLiteral("\r\n")), 129, false, true);
        m_totalLinhas += static_cast<int>(m_observacoes.size());
        CalculaPaginas();
        // nftranspcod when it is at least 1, otherwise nfmotcod, gives the partner looked up with
        // the loading's carrier.
        const int transportador = ni("nftranspcod") >= 1 ? ni("nftranspcod") : ni("nfmotcod");
        // Columns: 0 pardes, 1 cartf, 2 parcnpjcpf, 3 parrua, 4 parbai, 5 mundes, 6 munufsigla, 7
        // parierg; rodapeFinal reads them by index.
        m_transportador = RetornaValor(QStringLiteral("Select pardes,cartf,parcnpjcpf,parrua,parbai,mundes,munufsigla,"
                                                      "parierg from car join par on carcod = :0 and carempparcod = :1 "
                                                      "and parcod = :2 join mun on parmuncod = muncod"),
                                       QVariantList{ni("nfpvcarcod"), ni("nfempparcod"), transportador})
                              .toList();
        // Reads nfippcod of the items' current row, or 0 with no items; the payment text below
        // comes from the same order.
        const int primeiroPedido = itens().IsEmpty() ? 0 : inteiro(itens(), "nfippcod");
        m_pedido = pedido(primeiroPedido);
        m_pagamento = RetornaValor(QStringLiteral("select ppdes from pv join pp on ppcod = pvppcod and pvcod = :0 and "
                                                  "pvempparcod = :1"),
                                   QVariantList{primeiroPedido, ni("nfempparcod")})
                          .toString();
        // The lots of one item, reopened for each.
        m_lotes = PreparaConsultaNF("select * from nfilote where nfiltnfnum = :0 and nfiltnfserie = :1 and "
                                    "nfiltnfparcod = :2 and nfiltnfempparcod = :3 and nfiltprocod = :4 and "
                                    "nfiltuvessegcod = :5 order by nfiltid");
    }

    LinhaTexto linhaItem() const
    {
        // The item line is 135 columns with a 6-blank margin. ValorUnitarioLinha derives the unit
        // value from the total and quantity printed beside it.
        const Decimal total = decimal(itens(), "nfivt");
        return brancos(6) + E(texto(itens(), "nfipprocod"), 12) + E(texto(itens(), "prodes"), 46)
               + C(texto(itens(), "nfigtcfopcod"), 5) + C(texto(itens(), "nfigtcst"), 8)
               + C(texto(itens(), "nfipuveun"), 8)
               + FD(FormataQuantidade(decimal(itens(), "nfiqtde"), u"#000"), 7, "nfiqtde")
               + FD(ValorUnitarioLinha(total, decimal(itens(), "nfiqtde")), 16, "vun") + FD(valor(total), 18, "nfivt")
               + D(decimal(itens(), "nfialiqicms").format(u"#00"), 9);
    }

    // The lots of the items statement's row.
    void abreLotes()
    {
        QVariantList chave = t->ChaveNota();
        // The item's product code and segment code fill :4 and :5 of the lots statement.
        chave << inteiro(itens(), "nfipprocod") << itens().FieldByName(QStringLiteral("nfipuvessegcod"))->AsInteger();
        ReabreConsultaNF(*m_lotes, chave);
    }

    // The item's line, then one line per lot (abreLotes).
    void imprimeItem(const LinhaTexto &linha)
    {
        // The item's resolved lines are counted; each lot line then adds one, following the item
        // without a target.
        m_linhasPagina += escreveItem(t, linha, LinhaCorpo());
        m_quantidade += decimal(itens(), "nfiqtde");
        for (m_lotes->First(); !m_lotes->Eof(); m_lotes->Next()) {
            t->EscreveLinha(brancos(6) + E(QStringLiteral("Classificacao: "), 15)
                            + E(texto(*m_lotes, "nfiltclassificacao"), 105));
            ++m_linhasPagina;
        }
    }

    void rodapeFinal()
    {
        const QString b6 = brancos(6);
        t->EscreveLinha(b6 + D(valor(nd("nfbcicms")), 22) + D(valor(nd("nfvicms")), 27)
                            + D(valor(nd("nfbcicmssub")), 26) + D(valor(nd("nfvicmssub")), 26)
                            + D(valor(nd("nfvp")), 26),
                        57);
        t->EscreveLinha(b6 + D(valor(nd("nfvf")), 22) + D(valor(nd("nfvs")), 27) + D(valor(nd("nfvodesp")), 26)
                            + D(valor(nd("nfvipi")), 26) + D(valor(nd("nfvc")), 26),
                        59);
        const QVariantList &c = m_transportador;
        // m_transportador is read by index in the column order given in carrega.
        t->EscreveLinha(b6 + E(col(c, 0), 74) + E(digitoFrete(), 33) + E(FormataCNPJCPF(col(c, 2)), 18), 63);
        // ruaBairro leaves the cell blank for a carrier with neither street nor district.
        t->EscreveLinha(b6 + E(ruaBairro(col(c, 3), col(c, 4)), 66) + E(col(c, 5), 34) + E(col(c, 6), 10)
                            + E(col(c, 7), 14),
                        65);
        // m_quantidade is the sum of nfiqtde over every item printed, shown as a value.
        t->EscreveLinha(b6 + E(valor(m_quantidade), 17) + E(QStringLiteral("Diversas"), 50)
                            + E(QStringLiteral("Diversas"), 40) + E(valor(nd("nfpesob")), 17)
                            + E(valor(nd("nfpesol")), 7),
                        67);
        t->EscreveLinha(b6 + QStringLiteral(" FOLHA ") + Folha(), 70);
        // The loading line appears only for a loading code above 0; ultimoPedido moves the items
        // statement to its last row.
        if (ni("nfpvcarcod") > 0)
            t->EscreveLinha(b6 + QStringLiteral("Carregamento: ") + Zeros(ni("nfpvcarcod"), 8)
                            + QStringLiteral(" - Pedido Interno: ") + Zeros(ultimoPedido(), 8));
        t->EscreveLinha(b6 + E(QStringLiteral("Pagto: ") + m_pagamento, 51));
        t->EscreveLinha(b6 + QStringLiteral("Pedido Cliente: ") + col(m_pedido, 2));
        t->EscreveLinha(b6 + QStringLiteral("Cliente: ") + cli("parfan"));
        t->EscreveLinha(b6 + QStringLiteral("Vend.: ") + col(m_pedido, 1) + QStringLiteral(" - Cel.: ")
                        + col(m_pedido, 4));
        // The collection type comes from the row where the last head's instalment walk stopped.
        t->EscreveLinha(b6 + QStringLiteral("Tipo de Cobr.: ") + tipoCobranca());
        t->EscreveLinha(b6 + QStringLiteral("-- DEUS É PODER --"));
        linhaFinal();
    }

    // The bottom line at 83 is 117 blanks, the number and the page label; both the last and the
    // continuation footers end with it.
    void linhaFinal() { t->EscreveLinha(brancos(117) + numero() + QStringLiteral(" - ") + Folha(), 83); }

    QString m_cfop;
    QString m_substituto;
    // Emptied by imprimeObservacoes as it prints.
    QStringList m_observacoes;
    QVariantList m_transportador;
    QVariantList m_pedido;
    QString m_pagamento;
    // Reset at the start of each pass and summed per item.
    Decimal m_quantidade;
    std::unique_ptr<TQuery> m_lotes;
};

// One product grouping of an invoice: its items summed.
struct GrupoNF {
    // The est_agrupamento value shared by the group's items.
    int codigo = 0;
    QString referencia;
    QString descricao;
    QString embalagem;
    QString legenda;  // of the first item
    QString cfop;     // of the first item
    QString cst;      // of the first item
    QString unidade;
    // Quantities are summed over the group's items; the total sums sold values for "VV" and net
    // totals otherwise.
    Decimal quantidade;
    Decimal total;
    Decimal aliquota; // of the first item

    QString unitario() const { return quantidade.isZero() ? QString() : valor(total.divide(quantidade)); }
};

// Layouts 15 and 16: the items of a grouping summed after the ungrouped
// ones, the sold value of operation type "VV" with its discount heading
// the observation paragraph, nine instalments three to a line.
class FolhaAgrupadaNF31 : public FolhaNF31
{
public:
    void ImprimeFolhas(TrabalhoNotaFiscal &trabalho) override
    {
        t = &trabalho;
        carrega();
        m_pagina = 1;
        Cabecalho();
        m_quantidade = Decimal();
        for (itens().First(); !itens().Eof(); itens().Next()) {
            // Grouped items are skipped here; each group prints as one summed line after the loose
            // items.
            if (inteiro(itens(), "est_agrupamento") > 0)
                continue;
            CabeNaPagina();
            const bool vv = m_tipo == u"VV";
            const Decimal quantidade = decimal(itens(), "nfiqtde");
            const Decimal vendido = decimal(itens(), "nfi_val_vendido");
            // The unit value from the total printed, so that the line adds up.
            const Decimal total = vv ? (quantidade * vendido).round(2, Rounding::HalfEven) : decimal(itens(), "nfivt");
            // Each loose item gets a one-line fit test, though its resolved lines may be more.
            m_linhasPagina += escreveItem(t, LinhaItem(ValorUnitarioLinha(total, quantidade), valor(total)), LinhaCorpo());
            m_quantidade += quantidade;
        }
        // Groups print in m_grupos order, which push_front makes the reverse of their first
        // appearance among the items.
        for (const GrupoNF &g : m_grupos) {
            CabeNaPagina();
            m_linhasPagina += escreveItem(t, LinhaGrupo(g), LinhaCorpo());
            m_quantidade += g.quantidade;
        }
        imprimeObservacoes(m_observacoes, LinhaCorpo());
        RodapeFinal();
        // Cleared so the next pass starts without this invoice's groups; carrega clears them as
        // well.
        m_grupos.clear();
    }

protected:
    FolhaAgrupadaNF31(Continuacao continuacao, bool observacaoPedido)
        : FolhaNF31(continuacao), m_observacaoPedido(observacaoPedido)
    {
    }

    // The ungrouped item on the items statement's row, with its unit value
    // and total as printed.
    virtual LinhaTexto LinhaItem(const QString &unitario, const QString &total) const = 0;
    virtual LinhaTexto LinhaGrupo(const GrupoNF &g) const = 0;
    virtual void RodapeFinal() = 0;

    QString item(const char *campo) const { return texto(itens(), campo); }
    // Freight, insurance, other expenses, IPI and the invoice's total.
    QString linhaTotais() const
    {
        // 122 columns: right-aligned cells of 19, 20, 29, 24 and 30.
        return D(valor(nd("nfvf")), 19) + D(valor(nd("nfvs")), 20) + D(valor(nd("nfvodesp")), 29)
               + D(valor(nd("nfvipi")), 24) + D(valor(nd("nfvc")), 30);
    }
    // Nine instalments, three to a line, `largura`-wide fields from line `alvo`.
    void parcelas3(int alvo, int documento, int valorLargura, int vencimento)
    {
        // With `completa` false the walk stops at the first line with no rows, so `largura`, the
        // prefix and the suffix (all 0) go unused. Folha15's 18 + 12 + 12 gives 42 columns per
        // instalment and 126 per line; four instalments print as a line of three and a line of
        // one.
        linhasParcelas(alvo, 3, 3, false,
                       [=, this](const TQuery &p) {
                           return D(n("nfnum") + u'-' + texto(p, "cprpgcod"), documento)
                                  + D(valor(decimal(p, "cprpgv")) + u' ', valorLargura)
                                  + D(data(p, "cprpgdvenc"), vencimento);
                       },
                       0, 0, 0);
    }

    QString m_tipo;
    QString m_cfop;
    QString m_substituto;
    QVariantList m_pedido;       // seller, remote code, customer's number, mobile
    // The last item's order, read before m_pedido is fetched with it.
    int m_ultimoPedido = 0;
    Decimal m_quantidade;

private:
    void carrega()
    {
        const QVariantList chave = t->ChaveNota();
        // The operation's type code (opnftopnfcod); "VV" and "DF" change the totals and the
        // observation paragraph below.
        m_tipo = RetornaValor(QStringLiteral("select opnftopnfcod from opnf where opnfcod=:0"), ni("nfopnfcod"))
                     .toString();
        m_cfop = textoCfop("count(distinct nfigtcfopcod)");
        m_substituto = inscricaoSubstituto();
        t->CarregaNota();
        const bool vv = m_tipo == u"VV";
        Decimal desconto;
        int soltos = 0;
        m_grupos.clear();
        QVariantList agrupamento;  // the last grouping row read, for this invoice only
        for (itens().First(); !itens().Eof(); itens().Next()) {
            const Decimal quantidade = decimal(itens(), "nfiqtde");
            // The sold value is quantity times nfi_val_vendido, unrounded.
            const Decimal vendido = quantidade * decimal(itens(), "nfi_val_vendido");
            const Decimal total = decimal(itens(), "nfivt");
            // Only items sold above their net total add to the discount: sold 120 against a total
            // of 100 adds 20, while sold 90 against 100 adds nothing.
            if (vv && vendido > total)
                desconto += vendido - total;
            const int codigo = inteiro(itens(), "est_agrupamento");
            if (codigo <= 0) {
                ++soltos;
                continue;
            }
            // A group sums the sold value for "VV" and the net total otherwise, as the loose items
            // print their totals.
            const Decimal soma = vv ? vendido : total;
            auto it = std::find_if(m_grupos.begin(), m_grupos.end(),
                                   [codigo](const GrupoNF &g) { return g.codigo == codigo; });
            // A later item of a known group adds only its quantity and value; CFOP, CST, legend
            // and rate stay those of the group's first item.
            if (it != m_grupos.end()) {
                it->quantidade += quantidade;
                it->total += soma;
                continue;
            }
            // The grouping row holds agr_id, agr_ref, agr_prodes, agr_embalagem and agr_un, read
            // below by index.
            if (agrupamento.isEmpty() || agrupamento.value(0).toInt() != codigo)
                agrupamento = RetornaValor(QStringLiteral("select agr_id,agr_ref,agr_prodes,agr_embalagem,agr_un from "
                                                          "agrupamento where agr_id=:0;"),
                                           codigo)
                                  .toList();
            m_grupos.push_front({codigo, col(agrupamento, 1), col(agrupamento, 2), col(agrupamento, 3),
                                 item("gtlegenda"), item("nfigtcfopcod"), item("nfigtcst"), col(agrupamento, 4),
                                 quantidade, soma, decimal(itens(), "nfialiqicms")});
        }
        // Moves the items statement to its last row; ImprimeFolhas starts its loop with First.
        m_ultimoPedido = ultimoPedido();

        // The observation paragraph.
        QStringList partes{QStringLiteral(" ")};
        // This key's order (partner, number, series, company) differs from ChaveNota's, as the
        // message statements bind them.
        const QVariantList chaveMensagens{ni("nfparcod"), ni("nfnum"), n("nfserie"), ni("nfempparcod")};
        const auto mensagens = [&](const char *sql) {
            const std::unique_ptr<TQuery> q = AbreConsulta(QString::fromLatin1(sql), chaveMensagens);
            for (; !q->Eof(); q->Next())
                partes << texto(*q, "nfigtmens");
        };
        // For type "DF" the paragraph takes nfobs and the distinct messages of items whose partner
        // is a supplier. Any other type gets only messages of items whose customer has
        // clicontricms 'S'. Blank messages are left out in both cases.
        if (m_tipo == u"DF") {
            partes << RetornaValor(QStringLiteral("select nfobs from nf where nfnum = :0 and nfserie = :1 and nfparcod = "
                                                 ":2 and nfempparcod = :3"),
                                  chave)
                         .toString();
            mensagens("select distinct(nfigtmens) as nfigtmens from nfi join forn on nfinfparcod=forparcod where "
                      "trim(nfigtmens)<>'' and nfinfparcod=:0 and nfinfnum=:1 and nfinfserie=:2 and nfinfempparcod=:3 ");
        } else {
            mensagens("select distinct(nfigtmens) as nfigtmens from nfi join cli on nfinfparcod=cliparcod and "
                      "clicontricms='S' where trim(nfigtmens)<>'' and nfinfparcod=:0 and nfinfnum=:1 and "
                      "nfinfserie=:2 and nfinfempparcod=:3");
        }
        partes << mensagemEmpresa();
        // The order observation joins only in forms built with observacaoPedido and is cut to 255
        // characters.
        if (m_observacaoPedido)
            partes << ObservacaoPedidoNota(ni("nfparcod"), ni("nfnum"), n("nfserie"), ni("nfempparcod")).left(255);
        // The joined parts are wrapped at 131 columns.
        m_observacoes = QuebraTexto(partes.join(QStringLiteral("\r\n")), 131, true, true);
        // With a positive discount, an empty line and the discount line (104 + 23 columns) go
        // ahead of the paragraph.
        if (desconto > Decimal())
            m_observacoes = QStringList{QString(),
                                        D(QStringLiteral(" Desconto Incondicional : "), 104)
                                            + D(desconto.format(u"##,##0.00"), 23)}
                            + m_observacoes;

        // The count is one line per observation line, loose item and group; forward_list has no
        // size(), hence std::distance.
        m_totalLinhas = static_cast<int>(m_observacoes.size()) + soltos
                        + static_cast<int>(std::distance(m_grupos.begin(), m_grupos.end()));
        m_capacidade = capacidade();
        // A positive nfvodesc adds one line to the count.
        if (nd("nfvodesc") > Decimal())
            ++m_totalLinhas;
        CalculaPaginas();
        m_pedido = pedido(m_ultimoPedido);
        // removeFirst drops pvparcod, shifting the columns to the order given on m_pedido.
        m_pedido.removeFirst();
        // CarregaTransporte comes last, after everything the page count needs.
        CarregaTransporte();
    }

protected:
    virtual void CarregaTransporte() = 0;

private:
    bool m_observacaoPedido;
    QStringList m_observacoes;
    std::forward_list<GrupoNF> m_grupos;
};

// Layout 15 (also 43): 96 lines, no paper feed, the invoice's driver and
// vehicle in the footer, a two-column commercial block with the returned
// invoice.
class Folha15 : public FolhaAgrupadaNF31
{
public:
    Folha15() : FolhaAgrupadaNF31({62, 105, 6, 2, 26}, false) {}

protected:
    void Cabecalho() override
    {
        IniciaPagina();
        t->EscreveLinha(brancos(120) + numero() + u'-' + n("nfserie"), 3);
        t->EscreveLinha(brancos(80) + marcaNatureza(), 4);
        t->EscreveLinha(E(n("opnfdes"), 37) + C(m_cfop, 9) + E(m_substituto, 47), 9);
        t->EscreveLinha(E(nomeCliente(), 77) + C(FormataCNPJCPF(cli("parcnpjcpf")), 35) + brancos(3)
                            + C(data(notas(), "nfdemi"), 15),
                        12);
        t->EscreveLinha(E(cli("cliruaent"), 57) + C(cli("clibaient"), 33) + C(cli("clicepent"), 22) + brancos(3)
                            + C(data(notas(), "nfdsai"), 15),
                        14);
        t->EscreveLinha(E(cli("mundes"), 50) + E(cli("clifoneent"), 22) + C(cli("munufsigla"), 5)
                            + C(cli("parierg"), 26) + brancos(3) + D(t->Hora(), 20),
                        16);
        parcelas3(18, 18, 12, 12);
        t->EscreveLinha(D(QStringLiteral("CFOP"), 71), 25);
    }

    LinhaTexto LinhaItem(const QString &unitario, const QString &total) const override
    {
        // 132 columns: reference 9, description with the legend 57, CFOP 6, CST 4, unit 6, then
        // quantity 6, unit value 16, total 23 and rate 5. `unitario` and `total` arrive already
        // formatted from ImprimeFolhas.
        return E(item("proref"), 9) + E(item("prodes") + u' ' + item("gtlegenda"), 57) + C(item("nfigtcfopcod"), 6)
               + C(item("nfigtcst"), 4) + C(item("nfipuveun"), 6) + FD(FormataQuantidade(decimal(itens(), "nfiqtde"), u"#000"), 6, "nfiqtde")
               + FD(unitario, 16, "vun") + FD(total, 23, "nfivt") + D(decimal(itens(), "nfialiqicms").format(u"#00"), 5);
    }

    LinhaTexto LinhaGrupo(const GrupoNF &g) const override
    {
        // The widths match LinhaItem, so group lines fall in the item columns; the description
        // adds the packaging and the first item's legend.
        return E(g.referencia, 9) + E(g.descricao + u' ' + g.embalagem + u' ' + g.legenda, 57) + C(g.cfop, 6)
               + C(g.cst, 4) + C(g.unidade, 6) + FD(FormataQuantidade(g.quantidade, u"#000"), 6, "nfiqtde") + FD(ValorUnitarioLinha(g.total, g.quantidade), 16, "vun")
               + FD(valor(g.total), 23, "nfivt") + D(g.aliquota.format(u"#00"), 5);
    }

    void CarregaTransporte() override
    {
        // veiplaca and veiufplaca of nfveicod; an empty list prints a blank plate.
        m_veiculo = RetornaValor(QStringLiteral("Select veiplaca,veiufplaca from vei where veicod=:0"), ni("nfveicod"))
                        .toList();
        // The driver's code is bound, not written into the statement.
        m_motorista = RetornaValor(QStringLiteral("select pardes,parcnpjcpf,parrua,parbai,mundes,munufsigla,parierg "
                                                  "from mot join par on motparcod=:0 and motparcod = parcod join mun on "
                                                  "parmuncod = muncod"),
                                   ni("nfmotcod"))
                          .toList();
    }

    void RodapeFinal() override
    {
        t->EscreveLinha(D(valor(nd("nfbcicms")), 19) + D(valor(nd("nfvicms")), 20) + D(valor(nd("nfbcicmssub")), 29)
                            + D(valor(nd("nfvicmssub")), 24) + D(valor(nd("nfvp")), 30),
                        65);
        t->EscreveLinha(linhaTotais(), 69);
        // m_motorista columns: 0 pardes, 1 parcnpjcpf, 2 parrua, 3 parbai, 4 mundes, 5 munufsigla,
        // 6 parierg.
        const QVariantList &m = m_motorista;
        t->EscreveLinha(E(col(m, 0), 76) + E(digitoFrete(), 10) + E(col(m_veiculo, 0), 14) + E(col(m_veiculo, 1), 5)
                            + C(FormataCNPJCPF(col(m, 1)), 29),
                        72);
        t->EscreveLinha(E(ruaBairro(col(m, 2), col(m, 3)), 62) + E(col(m, 4), 34) + C(col(m, 5), 7) + C(col(m, 6), 31),
                        74);
        t->EscreveLinha(C(QStringLiteral(" "), 11) + C(QStringLiteral("Diversas"), 26)
                            + C(QStringLiteral("Diversas"), 17) + C(QStringLiteral(" "), 29)
                            + C(valor(nd("nfpesob")), 28) + C(valor(nd("nfpesol")), 19),
                        76);
        t->EscreveLinha(QStringLiteral("FOLHA ") + Folha(), 79);
        // The 41-column left side carries loading, internal order, customer, collection type and
        // returned invoice. The right side carries m_pedido's customer's number, remote code,
        // seller and mobile.
        const bool carregamento = ni("nfpvcarcod") > 0;
        const QString pedidoCliente = col(m_pedido, 2);
        // Without a loading, the left cell is 41 blanks and the customer's number is not cut; with
        // one, the number is cut to 10 after the figure.
        escreve(t, carregamento ? FE(QStringLiteral("Carregamento: ") + Zeros(ni("nfpvcarcod"), 8), 41, "nfpvcarcod")
                                           + E(pedidoCliente, 10)
                                     : LinhaTexto(brancos(41) + pedidoCliente));
        t->EscreveLinha(QStringLiteral("Pedido Interno: ") + Zeros(m_ultimoPedido, 8));
        t->EscreveLinha(E(QStringLiteral("Cliente: ") + cli("parfan"), 41));
        t->EscreveLinha(E(QStringLiteral("Tipo de Cobr.: ") + tipoCobranca(), 41) + E(col(m_pedido, 1), 10));
        t->EscreveLinha(QString());
        t->EscreveLinha(brancos(41) + col(m_pedido, 0));
        // nfdevnum is formatted to six digits with its series: 42 and "1" give "Dev. ref. NF:
        // 000042-1". With no returned invoice the text is empty.
        const QString devolvida = ni("nfdevnum") > 0 ? QStringLiteral("Dev. ref. NF: ")
                                                           + decimal(notas(), "nfdevnum").format(u"#000000") + u'-'
                                                           + n("nfdevserie")
                                                     : QString();
        t->EscreveLinha(E(devolvida, 41) + col(m_pedido, 3));
        linhaFinal();
    }

    // The last footer's five value lines are struck out, the page label goes to 79, five short
    // strikes follow, then the number line at 92.
    void RodapeContinuacao() override
    {
        for (const int linha : {65, 69, 72, 74, 76})
            t->EscreveLinha(Replica(u'*', 134), linha);
        t->EscreveLinha(QStringLiteral(" FOLHA ") + Folha(), 79);
        for (int i = 0; i < 5; ++i)
            t->EscreveLinha(Replica(u'*', 58));
        linhaFinal();
    }

private:
    void linhaFinal() { t->EscreveLinha(brancos(123) + numero() + u'-' + n("nfserie"), 92); }

    QVariantList m_veiculo;
    QVariantList m_motorista;
};

// Layout 16: up to line 89, a paper feed at every page head on a port
// only, the loading's carrier in the footer, the order's observation in the
// paragraph.
class Folha16 : public FolhaAgrupadaNF31
{
public:
    // The true puts the order observation in the paragraph.
    Folha16() : FolhaAgrupadaNF31({64, 105, 6, 1, 28}, true) {}

protected:
    void Cabecalho() override
    {
        IniciaPagina();
        // The feed goes only to a port; a file gets none.
        if (!t->ParaArquivo())
            t->Escreve(ESCJ18);
        t->EscreveLinha(QString(), 2);
        t->EscreveLinha(brancos(86) + marcaNatureza(), 5);
        t->EscreveLinha(E(n("opnfdes"), 47) + C(m_cfop, 9) + E(m_substituto, 47), 11);
        t->EscreveLinha(E(nomeCliente(), 77) + C(FormataCNPJCPF(cli("parcnpjcpf")), 23) + brancos(3)
                            + D(data(notas(), "nfdemi"), 23),
                        14);
        // Street, district and postal code are joined by blanks in one 100-column cell.
        t->EscreveLinha(E(cli("cliruaent") + u' ' + cli("clibaient") + u' ' + cli("clicepent"), 100) + brancos(3)
                            + D(data(notas(), "nfdsai"), 23),
                        16);
        t->EscreveLinha(E(cli("mundes"), 54) + E(cli("clifoneent"), 23) + C(cli("munufsigla"), 5)
                            + C(cli("parierg"), 26) + C(t->Hora(), 25),
                        18);
        parcelas3(21, 15, 14, 14);
        t->EscreveLinha(D(QStringLiteral("CFOP"), 75), 26);
    }

    LinhaTexto LinhaItem(const QString &unitario, const QString &total) const override
    {
        // 122 columns, ending with the total in 12; this line has no rate column.
        return E(item("proref"), 9) + E(item("prodes") + u' ' + item("gtlegenda"), 61) + C(item("nfigtcfopcod"), 7)
               + C(item("nfigtcst"), 5) + C(item("nfipuveun"), 6) + FD(FormataQuantidade(decimal(itens(), "nfiqtde"), u"#000"), 6, "nfiqtde")
               + FD(unitario, 16, "vun") + FD(total, 12, "nfivt");
    }

    LinhaTexto LinhaGrupo(const GrupoNF &g) const override
    {
        return E(g.referencia, 12) + E(g.descricao + u' ' + g.embalagem + u' ' + g.legenda, 49) + C(g.cfop, 5)
               + C(g.cst, 5) + C(g.unidade, 6) + FD(FormataQuantidade(g.quantidade, u"#000"), 6, "nfiqtde") + FD(ValorUnitarioLinha(g.total, g.quantidade), 16, "vun")
               + FD(valor(g.total), 20, "nfivt") + D(g.aliquota.format(u"#00"), 5);
    }

    void CarregaTransporte() override
    {
        // Columns: 0 carparcod, 1 pardes, 2 cartf, 3 parcnpjcpf, 4 parrua, 5 parbai, 6 mundes, 7
        // munufsigla, 8 parierg.
        m_transportador = RetornaValor(QStringLiteral("Select carparcod,pardes,cartf,parcnpjcpf,parrua,parbai,mundes,"
                                                      "munufsigla,parierg from car join par on carcod = :0 and "
                                                      "carempparcod = :1 and carparcod = parcod join mun on parmuncod = "
                                                      "muncod"),
                                       QVariantList{ni("nfpvcarcod"), ni("nfempparcod")})
                              .toList();
    }

    void RodapeFinal() override
    {
        t->EscreveLinha(brancos(92) + D(valor(nd("nfvp")), 30), 70);
        t->EscreveLinha(linhaTotais(), 72);
        const QVariantList &c = m_transportador;
        if (c.value(0).toInt() > 0) {
            t->EscreveLinha(E(col(c, 1), 73) + E(digitoFrete(), 10) + brancos(19) + C(FormataCNPJCPF(col(c, 3)), 30),
                            75);
            t->EscreveLinha(E(ruaBairro(col(c, 4), col(c, 5)), 62) + E(col(c, 6), 30) + C(col(c, 7), 2)
                                + C(col(c, 8), 25),
                            78);
        }
        t->EscreveLinha(C(valor(m_quantidade) + u' ', 11) + C(QStringLiteral("Diversas"), 30)
                            + C(QStringLiteral("Diversas"), 24) + C(QStringLiteral(" "), 16)
                            + C(valor(nd("nfpesob")), 28) + C(valor(nd("nfpesol")), 19),
                        80);
        const int carregamento = ni("nfpvcarcod");
        const QString nota = numero() + u'-' + n("nfserie");
        t->EscreveLinha(E(QStringLiteral("FOLHA ") + Folha(), 41)
                            + E(QStringLiteral("Ped Cliente: ") + col(m_pedido, 2), 22),
                        83);
        // With a loading: "Carregamento: " and the code padded to eight, then "Controle: " and the
        // number. Without one: a blank figure, then "Num NF: 000123-1" for invoice 123 of series
        // "1".
        escreve(t,
            FE(carregamento < 1 ? QStringLiteral(" ") : QStringLiteral("Carregamento: ") + Zeros(carregamento, 8), 41,
               "nfpvcarcod")
            + E((carregamento < 1 ? QStringLiteral("Num NF: ") : QStringLiteral("Controle: ")) + nota, 20));
        escreve(t, FE(QStringLiteral("Pedido Interno: ") + Zeros(m_ultimoPedido, 8), 41, "nfippcod")
                        + E(QStringLiteral("Ped Remoto: ") + col(m_pedido, 1), 22));
        t->EscreveLinha(E(QStringLiteral("Cliente: ") + cli("parfan"), 41) + col(m_pedido, 0));
        t->EscreveLinha(E(QStringLiteral("Tipo de Cobr.: ") + tipoCobranca(), 41) + col(m_pedido, 3));
        // The footer ends with a one-blank line and an empty line; this form has no bottom number
        // line.
        t->EscreveLinha(QStringLiteral(" "));
        t->EscreveLinha(QString());
    }

    void RodapeContinuacao() override
    {
        for (const int linha : {70, 72, 75, 78, 80})
            t->EscreveLinha(Replica(u'*', 120), linha);
        t->EscreveLinha(QStringLiteral(" FOLHA ") + Folha(), 83);
        for (int i = 0; i < 5; ++i)
            t->EscreveLinha(Replica(u'*', 51));
        // The continuation footer ends the same way, with an empty line.
        t->EscreveLinha(QString());
    }

private:
    QVariantList m_transportador;
};


// Layouts 25 and 26: their own statements (the customer's main and
// delivery addresses, the items' sold values, the loading's carrier),
// every item on its own line.
class FolhaVendidaNF : public FolhaNF31
{
protected:
    // The three statements are prepared once per form object and reopened per invoice. `itens`
    // lets a form use its own item columns (kItens18, kItens19).
    explicit FolhaVendidaNF(Continuacao continuacao, const char *itens = kItens)
        : FolhaNF31(continuacao), m_cliente(PreparaConsultaNF(kCliente)), m_itens(PreparaConsultaNF(itens)),
          m_carga(PreparaConsultaNF(kCarga))
    {
    }

    // Opens the customer (kept while the partner stays the same), the items
    // on their first row and the loading; the CFOP text and the capacity.
    void abre()
    {
        const QVariantList chave = t->ChaveNota();
        m_cfop = textoCfop("count(distinct nfigtcfopcod)");
        const int parceiro = ni("nfparcod");
        // The customer is reopened only when its statement is closed, empty or on another partner,
        // so consecutive invoices of one partner reuse the row.
        if (!m_cliente->Active() || m_cliente->IsEmpty() || inteiro(*m_cliente, "cliparcod") != parceiro)
            ReabreConsultaNF(*m_cliente, {parceiro});
        ReabreConsultaNF(*m_itens, chave);
        // One counted line per item row.
        m_totalLinhas = RetornaValor(QStringLiteral("Select count(*) from nfi where nfinfnum=:0 and nfinfserie=:1 and "
                                                    "nfinfparcod=:2 and nfinfempparcod=:3"),
                                     chave)
                            .toInt();
        m_capacidade = capacidade();
        ReabreConsultaNF(*m_carga, {ni("nfpvcarcod"), ni("nfempparcod")});
    }

    // The items' value at `vendido` (a column of nfi) less their net total;
    // 0 without items.
    Decimal desconto(const char *vendido) const
    {
        // `vendido` is pasted into the statement as a column name. With 2 items at a sold 10 and 1
        // at 5, and net totals of 18 and 5, the result is (20 + 5) − 23 = 2. The difference can be
        // negative; callers print only a positive one.
        const QVariant v = RetornaValor(QStringLiteral("select sum(nfiqtde*%1) - sum(nfivt) as desconto from nfi where "
                                                       "nfinfnum = :0 and nfinfserie = :1 and nfinfparcod = :2 and "
                                                       "nfinfempparcod = :3")
                                            .arg(QString::fromLatin1(vendido)),
                                        t->ChaveNota());
        // With no items the sums are null and the discount is zero.
        return v.isNull() ? Decimal() : Decimal::fromString(v.toString());
    }

    // The items from the first, each under the fit test, the first of a
    // page on the page's first item line.
    void imprimeItens(const std::function<LinhaTexto(const TQuery &)> &linha)
    {
        // Reset here, so each pass starts the footer's quantity from zero.
        m_quantidade = Decimal();
        TQuery &i = *m_itens;
        for (i.First(); !i.Eof(); i.Next()) {
            // One-line fit test per item, whatever its resolved line count.
            CabeNaPagina();
            m_linhasPagina += escreveItem(t, linha(i), LinhaCorpo());
            m_quantidade += decimal(i, "nfiqtde");
        }
    }

    QString c(const char *campo) const { return m_cliente->IsEmpty() ? QString() : texto(*m_cliente, campo); }
    QString carga(const char *campo) const { return m_carga->IsEmpty() ? QString() : texto(*m_carga, campo); }
    // Reads the items' current row, so the caller picks the order: the first row after abre, the
    // last after a footer's Last.
    int pedidoDoItem() const { return m_itens->IsEmpty() ? 0 : inteiro(*m_itens, "nfippcod"); }
    // The order of the items' first row, where the loader leaves them.
    QVariantList pedidoDoPrimeiroItem(const char *sql) const
    {
        return RetornaValor(QString::fromLatin1(sql), QVariantList{pedidoDoItem(), ni("nfempparcod")}).toList();
    }

    // The observation lines of forms 25 and 18: a blank line, the
    // discount of the sold values between blank lines, an empty line, the
    // invoice's observation and (but for type "AC") the company's message
    // wrapped at 130.
    QStringList observacoesVendidas()
    {
        const Decimal descontos = desconto("nfi_val_vendido");
        QStringList linhas{QStringLiteral(" ")};
        if (descontos > Decimal())
            linhas << D(QStringLiteral(" Desconto : "), 93) + D(descontos.format(u"##,##0.00"), 19)
                   << QStringLiteral(" ");
        linhas << QString();
        QString texto = RetornaValor(QStringLiteral("select nfobs from nf where nfnum = :0 and nfserie = :1 and "
                                                    "nfparcod = :2 and nfempparcod = :3"),
                                     t->ChaveNota())
                            .toString()
                        + QStringLiteral("\r\n");
        if (n("opnftopnfcod") != u"AC")
            texto += mensagemEmpresa() + QStringLiteral("\r\n");
        return linhas + QuebraTexto(texto, 130, false, true);
    }

    // A producer's registration, unless an "AC" invoice's order asks for
    // the ordinary one.
    QString inscricaoDestinatario() const
    {
        const QString produtor = c("par_inscr_produtor");
        if (produtor.isEmpty())
            return c("parierg");
        // An 'AC' invoice whose order has pv_acompanhamento_inscrestadual 'S' prints parierg; any
        // other value, or no order, prints the producer's registration.
        if (n("opnftopnfcod") != u"AC")
            return produtor;
        const QString acompanhamento =
            RetornaValor(QStringLiteral("select pv_acompanhamento_inscrestadual from pv where pvcod=:0 and "
                                        "pvempparcod=:1"),
                         QVariantList{pedidoDoItem(), ni("nfempparcod")})
                .toString();
        return acompanhamento == u"S" ? c("parierg") : produtor;
    }

    // The address of the head: the delivery address for type "AC", the
    // partner's own otherwise.
    QString endereco(const char *deEntrega, const char *principal) const
    {
        // endereco("cliruaent", "parrua") gives the delivery street for "AC" and parrua otherwise.
        return c(n("opnftopnfcod") == u"AC" ? deEntrega : principal);
    }

    QString marcaX(int largura) const
    {
        // Same rule as marcaNatureza, with the width set by each form (7, 17, 13).
        return Alinha(QStringLiteral("X"), largura, n("opnfnat") == u"E" ? QStringLiteral("d") : QStringLiteral("e"),
                      false);
    }

    // The receivable's financial documents that stand (neither deleted nor
    // renegotiated), by due date; a cheque shows as "CH/DH".
    static constexpr const char *kDocumentos =
        "Select doccod,docdvenc,docv,cast(case when tctdoc='CH' then 'CH/DH' else tctdoc end as varchar(5)) as "
        "fpgto,tcdes from cpr join cde on cprtipo='CRC' and cprdocnum = :0 and cprdocserie = :1 and cprparcod = :2 "
        "and cprempparcod = :3 and cdecprpgcprempparcod = cprempparcod and cdecprpgcprcod = cprcod join doc on "
        "cdedoccod=doccod and (docsta not in ('EX','RN')) join tc on tccod = doctccod order by docdvenc";

    std::unique_ptr<TQuery> m_cliente;
    std::unique_ptr<TQuery> m_itens;
    std::unique_ptr<TQuery> m_carga;
    QString m_cfop;
    QStringList m_observacoes;
    QVariantList m_pedido;
    Decimal m_quantidade;

private:
    // For a partner that is not a customer, its own address stands in the
    // delivery columns, with a blank delivery time and no Saturday delivery.
    static constexpr const char *kCliente =
        "Select cliparcod,pardes,parcnpjcpf,parierg,par_inscr_produtor,parfan,parrua,parbai,parcep,mundes,munufsigla,"
        "parfone,cliruaent,clibaient,clicepent,mundesent,clifoneent,munufsiglaent,clicontricms,cliloccod,clihoraent,"
        "sabado From par join mun on parmuncod=muncod join (select cliparcod,cliruaent,clibaient,clicepent,mundes as "
        "mundesent,clifoneent,munufsigla as munufsiglaent,clicontricms,cliloccod,clihoraent,cast(case when "
        "clientsab='S' then 'SIM' else 'NAO' end as char(3)) as sabado  from cli join mun on climuncodent=muncod union "
        "(select p.parcod,p.parrua,p.parbai,p.parcep,mundes,p.parfone,munufsigla,'S' as c,0 as l,cast(' ' as "
        "varchar(40)) as h,cast('NAO' as char(3)) as s from par as p join mun on p.parmuncod=muncod join (select "
        "parcod from par except select cliparcod from cli) as p2 on p.parcod=p2.parcod)) as m on m.cliparcod=parcod "
        "where parcod = :0";
    // The printed total is the value sold before the discount; an item of
    // quantity 0 has no unit value (null) instead of failing the statement.
    static constexpr const char *kItens =
        "select nfipprocod,prodes,nfigtcst,nfipuveun,nfiqtde,(nfivt/nullif(nfiqtde,0)) as vun,"
        "(nfi_val_vendido*nfiqtde) as nfivt,nfivv,nfialiqicms,proref,nfippcod,nfigtcfopcod,gtlegenda,estclfiscal from "
        "nfi join vw_produto on nfinfnum = :0 and nfinfserie = :1 and nfinfparcod = :2 and nfinfempparcod = :3 and "
        "nfipprocod = procod and ssegcod = nfipuvessegcod and estempparcod = nfinfempparcod left join gt on "
        "nfigtcod=gtcod Order by prodes";
    // The footers read parcod to decide whether the carrier's address line prints.
    static constexpr const char *kCarga =
        "Select pardes,cartf,parcnpjcpf,parrua,parbai,mundes,munufsigla,parierg,parcod from car join par on carcod = "
        ":0 and carempparcod = :1 and carparcod = parcod join mun on parmuncod = muncod";
};

// Layout 25: a 68-line form with a margin of 8, the invoice number at the
// top and at the foot, the address by operation type, the collection type
// of the financial documents.
class Folha25 : public FolhaVendidaNF
{
public:
    Folha25() : FolhaVendidaNF({55, 120, 11, 1, 22}), m_documentos(PreparaConsultaNF(kDocumentos)) {}

    void ImprimeFolhas(TrabalhoNotaFiscal &trabalho) override
    {
        t = &trabalho;
        carrega();
        m_pagina = 1;
        Cabecalho();
        imprimeItens([this](const TQuery &i) {
            const Decimal total = decimal(i, "nfivt");
            // 149 columns: the code zero-padded to 6 in 8, description 56, CFOP 4, CST 6, unit 4,
            // quantity with four decimals in 11, unit value 10, total 22, rate 15, and 13 trailing
            // blanks.
            return E(Zeros(inteiro(i, "nfipprocod"), 6), 8) + E(texto(i, "prodes"), 56)
                   + C(texto(i, "nfigtcfopcod"), 4) + C(texto(i, "nfigtcst"), 6) + C(texto(i, "nfipuveun"), 4)
                   + FD(FormataQuantidade(decimal(i, "nfiqtde"), u"#,##0.0000"), 11, "nfiqtde")
                   + FD(ValorUnitarioLinha(total, decimal(i, "nfiqtde")), 10, "vun") + FD(valor(total), 22, "nfivt")
                   + D(decimal(i, "nfialiqicms").format(u"#00"), 15) + brancos(13);
        });
        imprimeObservacoes(m_observacoes, 29);
        rodapeFinal();
        m_observacoes.clear();
    }

protected:
    void Cabecalho() override
    {
        IniciaPagina();
        const auto entrega = [this](const char *deEntrega, const char *principal) {
            return endereco(deEntrega, principal);
        };
        t->EscreveLinha(D(numero(), 131, false), 4);
        t->EscreveLinha(brancos(86) + marcaX(7), 5);
        t->EscreveLinha(E(n("opnfdes"), 48) + C(m_cfop, 4), 11);
        t->EscreveLinha(E(c("pardes") + QStringLiteral(" - ") + c("cliparcod"), 89)
                            + C(FormataCNPJCPF(c("parcnpjcpf")), 32) + D(data(notas(), "nfdemi"), 10),
                        14);
        t->EscreveLinha(E(entrega("cliruaent", "parrua"), 70) + C(entrega("clibaient", "parbai"), 34)
                            + C(entrega("clicepent", "parcep"), 11),
                        16);
        // Town, phone and state by operation type, then the registration chosen by
        // inscricaoDestinatario.
        t->EscreveLinha(E(entrega("mundesent", "mundes"), 64) + C(entrega("clifoneent", "parfone"), 20)
                            + C(entrega("munufsiglaent", "munufsigla"), 3) + C(inscricaoDestinatario(), 17),
                        18);
    }

    // The struck-out footer of a continued page, in line order within the
    // 68-line form: the long strikes on lines 58, 60, 63, 65 and 67, the
    // page label on the first line free after 60, the invoice number on
    // the first free after 65, and the short strikes on the free lines
    // left (62, 64 and 68). The form feed then finds the next form where
    // it begins.
    void RodapeContinuacao() override
    {
        const QString longa = Replica(u'*', 141);
        const QString curta = Replica(u'*', 70);
        t->EscreveLinha(longa, 58);
        t->EscreveLinha(longa, 60);
        t->EscreveLinha(E(QStringLiteral("FOLHA ") + Folha(), 24), 61);
        t->EscreveLinha(curta, 62);
        t->EscreveLinha(longa, 63);
        t->EscreveLinha(curta, 64);
        t->EscreveLinha(longa, 65);
        linhaNumero(66);
        t->EscreveLinha(longa, 67);
        t->EscreveLinha(curta, 68);
    }

private:
    void carrega()
    {
        abre();
        // The documents feed the footer's collection type.
        ReabreConsultaNF(*m_documentos, t->ChaveNota());
        m_observacoes = observacoesVendidas();
        m_totalLinhas += static_cast<int>(m_observacoes.size());
        CalculaPaginas();
        // Columns: 0 pvparcod, 1 pardes, 2 pvpedcli, 3 pvcodrem, 4 parcel, 5 ppdes, read from the
        // items' first row, where abre left them.
        m_pedido = pedidoDoPrimeiroItem("select pvparcod,pardes,pvpedcli,pvcodrem,parcel,ppdes from pv join par on "
                                        "pvcod = :0 and pvempparcod = :1 and pvparcod=parcod join pp on pvppcod=ppcod");
    }

    // The number is centred in 75 columns after 89 blanks.
    void linhaNumero(int alvo) { t->EscreveLinha(brancos(89) + C(numero(), 75), alvo); }

    void rodapeFinal()
    {
        t->EscreveLinha(D(valor(nd("nfbcicms")), 16) + D(valor(nd("nfvicms")), 23) + D(valor(nd("nfbcicmssub")), 29)
                            + D(valor(nd("nfvicmssub")), 33) + D(valor(nd("nfvp")), 20),
                        42);
        t->EscreveLinha(D(valor(nd("nfvf")), 16) + D(valor(nd("nfvs")), 23) + D(valor(nd("nfvodesp")), 29)
                            + D(valor(nd("nfvipi")), 33) + D(valor(nd("nfvc")), 20),
                        44);
        t->EscreveLinha(E(carga("pardes"), 45) + D(digitoFrete(), 34) + brancos(18)
                            + C(FormataCNPJCPF(carga("parcnpjcpf")), 32),
                        47);
        // The carrier's address line prints only for a carrier partner code above 0.
        if (carga("parcod").toInt() > 0)
            t->EscreveLinha(E(ruaBairro(carga("parrua"), carga("parbai")), 45) + C(carga("mundes"), 57)
                                + C(carga("munufsigla"), 5) + C(carga("parierg"), 16),
                            49);
        // The page label takes 15 columns and the loading code is zero-padded to four inside its
        // figure; the fixed legend heading follows.
        escreve(t, E(QStringLiteral("FOLHA ") + Folha(), 15)
                            + FE(QStringLiteral("No Carga: ") + Zeros(ni("nfpvcarcod"), 4), 30, "nfpvcarcod")
                            + QStringLiteral(" Legenda Cl.Fisc"),
                        53);
        t->EscreveLinha(E(QStringLiteral("Cond.Pag.: ") + col(m_pedido, 5), 70, false));
        // The collection type is the first document's, which has the earliest due date; it is
        // empty with no documents.
        QString cobranca;
        if (!m_documentos->IsEmpty()) {
            m_documentos->First();
            cobranca = texto(*m_documentos, "fpgto");
        }
        t->EscreveLinha(E(QStringLiteral("T.Cob.: ") + cobranca, 70, false));
        escreve(t, FE(QStringLiteral("Vendedor: ") + Zeros(m_pedido.value(0).toInt(), 4), 15, "Vendedor")
                        + E(u' ' + col(m_pedido, 1), 39));
        t->EscreveLinha(E(QStringLiteral("FANTASIA: ") + c("parfan"), 54));
        t->EscreveLinha(E(QStringLiteral("Horario de Entrega: ") + c("clihoraent"), 54));
        t->EscreveLinha(E(QStringLiteral("Recebe Sabado - ") + c("sabado"), 54));
        // Moving to the last item makes the order printed the last item's; with no items
        // pedidoDoItem gives 0.
        if (!m_itens->IsEmpty())
            m_itens->Last();
        escreve(t, FE(QStringLiteral("Pedido: ") + Zeros(pedidoDoItem(), 4), 20, "nfippcod")
                        + E(QStringLiteral("Pedido do Cliente: ") + col(m_pedido, 2), 34));
        if (ni("nfdevnum") > 0)
            t->EscreveLinha(QStringLiteral("Dev. ref. Nota Fiscal: ") + Zeros(ni("nfdevnum"), 6) + u'-'
                            + n("nfdevserie"));
        // The number goes to 65 here, and to 66 on continued pages.
        linhaNumero(65);
    }

    std::unique_ptr<TQuery> m_documentos;
};

// Layout 26: an 88-line form without margin, the line spacing changed
// inside the head (to a port and into the file alike), the unit sale
// value, pages of capacity − 2 item lines, no instalments, the trade name
// and the number on the last line of every page.
class Folha26 : public FolhaVendidaNF
{
public:
    Folha26() : FolhaVendidaNF({54, 119, 6, 2, 22}) {}

    void ImprimeFolhas(TrabalhoNotaFiscal &trabalho) override
    {
        t = &trabalho;
        carrega();
        m_pagina = 1;
        Cabecalho();
        imprimeItens([](const TQuery &i) {
            // The total is nfivv times the quantity, not the row's nfivt, and the unit value is
            // derived back from it; the line is 132 columns.
            const Decimal vendido = decimal(i, "nfivv");
            return E(texto(i, "proref"), 14) + E(texto(i, "prodes"), 65) + E(texto(i, "nfigtcst"), 5)
                   + E(texto(i, "nfipuveun"), 3) + FD(FormataQuantidade(decimal(i, "nfiqtde"), u"#000"), 7, "nfiqtde") + FD(ValorUnitarioLinha(vendido * decimal(i, "nfiqtde"), decimal(i, "nfiqtde")), 19, "vun")
                   + FD(valor(vendido * decimal(i, "nfiqtde")), 19, "nfivt");
        });
        imprimeObservacoes(m_observacoes, 22);
        rodapeFinal();
        m_observacoes.clear();
    }

protected:
    void Cabecalho() override
    {
        IniciaPagina();
        t->EscreveLinha(D(numero(), 135), 1);
        t->EscreveLinha(brancos(87) + marcaX(17), 2);
        t->Escreve(ESC3);
        t->EscreveLinha(E(n("opnfdes"), 39) + C(m_cfop, 7), 8);
        t->Escreve(ESC0);
        t->EscreveLinha(E(c("pardes"), 70) + C(c("cliparcod"), 14) + C(FormataCNPJCPF(c("parcnpjcpf")), 33)
                            + D(data(notas(), "nfdemi"), 18),
                        12);
        t->EscreveLinha(E(c("cliruaent"), 68) + C(c("clibaient"), 29) + C(c("clicepent"), 20)
                            + D(data(notas(), "nfdsai"), 18),
                        15);
        // nfhsai is cut to its first eight characters.
        t->EscreveLinha(E(c("mundesent"), 50) + C(c("clifoneent"), 28) + C(c("munufsiglaent"), 6)
                            + C(c("parierg"), 33) + D(n("nfhsai").left(8), 18),
                        18);
    }

    void RodapeContinuacao() override
    {
        for (const int linha : {60, 63, 67, 69, 71})
            t->EscreveLinha(Replica(u'*', 134), linha);
        t->EscreveLinha(brancos(12) + E(QStringLiteral("FOLHA ") + Folha(), 60), 74);
        for (int i = 0; i < 3; ++i)
            t->EscreveLinha(Replica(u'*', 72));
        ultimaLinha();
    }

private:
    static inline const QByteArray ESC3{"\x1b\x33\x1b"};  // line spacing of 27/216 inch
    static inline const QByteArray ESC0{"\x1b\x30"};      // back to 1/8 inch

    void carrega()
    {
        const QVariantList chave = t->ChaveNota();
        const QString tipo = RetornaValor(QStringLiteral("select opnftopnfcod from opnf where opnfcod=:0"),
                                          ni("nfopnfcod"))
                                 .toString();
        // "DF" and "AR" both count as a return in this form.
        const bool devolucao = tipo == u"DF" || tipo == u"AR";
        abre();
        // The discount is taken over nfivv, the same column the item lines print.
        const Decimal descontos = desconto("nfivv");
        QStringList partes;
        // A return puts nfobs ahead of the blank line; other types have no nfobs in this
        // paragraph.
        if (devolucao)
            partes << RetornaValor(QStringLiteral("select nfobs from nf where nfnum = :0 and nfserie = :1 and "
                                                 "nfparcod = :2 and nfempparcod = :3"),
                                  chave)
                          .toString();
        partes << QStringLiteral(" ");
        // Returns take the messages of supplier partners; other types take every item's non-blank
        // message.
        const std::unique_ptr<TQuery> mensagens = AbreConsulta(
            devolucao ? QStringLiteral("select distinct(nfigtmens) as nfigtmens from nfi join forn on "
                                       "nfinfparcod=forparcod where trim(nfigtmens)<>'' and nfinfparcod=:0 and "
                                       "nfinfnum=:1 and nfinfserie=:2 and nfinfempparcod=:3 ")
                      : QStringLiteral("select distinct(nfigtmens) as nfigtmens from nfi where trim(nfigtmens)<>'' and "
                                       "nfinfparcod=:0 and nfinfnum=:1 and nfinfserie=:2 and nfinfempparcod=:3"),
            QVariantList{ni("nfparcod"), ni("nfnum"), n("nfserie"), ni("nfempparcod")});
        for (; !mensagens->Eof(); mensagens->Next())
            partes << texto(*mensagens, "nfigtmens");
        partes << mensagemEmpresa();
        // The order observation is added uncut, and the whole is wrapped at 136 columns.
        partes << ObservacaoPedidoNota(ni("nfparcod"), ni("nfnum"), n("nfserie"), ni("nfempparcod"));
        m_observacoes = QuebraTexto(partes.join(QStringLiteral("\r\n")), 136, true, true);
        // With a discount: an empty line, the discount line (113 + 19 columns) and a blank line.
        // Without one, a single blank line.
        if (descontos > Decimal())
            m_observacoes = QStringList{QString(),
                                        D(QStringLiteral(" Desconto : "), 113) + D(descontos.format(u"##,##0.00"), 19),
                                        QStringLiteral(" ")}
                            + m_observacoes;
        else
            m_observacoes.prepend(QStringLiteral(" "));
        m_totalLinhas += static_cast<int>(m_observacoes.size());
        CalculaPaginas();
        // Columns: 0 pvparcod, 1 parfan, 2 pvpedcli, 3 pvcodrem, 4 parcel, 5 pvdlanc, 6 ppdes, 7
        // tcdes; the footer reads 1, 2, 6 and 7.
        m_pedido = pedidoDoPrimeiroItem("select pvparcod,parfan,pvpedcli,pvcodrem,parcel,pvdlanc,ppdes,tcdes from pv "
                                        "join par on pvcod = :0 and pvempparcod = :1 and pvparcod=parcod join pp on "
                                        "pvppcod=ppcod join tc on pvtccod=tccod");
    }

    void ultimaLinha() { t->EscreveLinha(brancos(29) + E(c("parfan") + QStringLiteral(" - ") + c("cliparcod"), 95)
                                             + D(numero(), 10), 83); }

    void rodapeFinal()
    {
        t->EscreveLinha(D(valor(nd("nfbcicms")), 19) + D(valor(nd("nfvicms")), 31) + D(valor(nd("nfbcicmssub")), 29)
                            + D(valor(nd("nfvicmssub")), 29) + D(valor(nd("nfvp")), 26),
                        60);
        t->EscreveLinha(D(valor(nd("nfvf")), 25) + D(valor(nd("nfvs")), 25) + D(valor(nd("nfvodesp")), 29)
                            + D(valor(nd("nfvipi")), 29) + D(valor(nd("nfvc")), 26),
                        63);
        // The carrier lines print with or without a carrier; its cells are then empty.
        t->EscreveLinha(E(carga("pardes"), 66) + D(digitoFrete(), 15) + brancos(25)
                            + C(FormataCNPJCPF(carga("parcnpjcpf")), 29),
                        67);
        t->EscreveLinha(E(carga("parrua") + u' ' + carga("parbai"), 66) + C(carga("mundes"), 34)
                            + C(carga("munufsigla"), 6) + C(carga("parierg"), 29),
                        69);
        t->EscreveLinha(C(valor(m_quantidade), 21) + C(QStringLiteral("Diversas"), 27)
                            + C(QStringLiteral("Diversas"), 23) + brancos(22) + C(valor(nd("nfpesob")), 22)
                            + C(valor(nd("nfpesol")), 22),
                        71);
        escreve(t, brancos(12) + E(QStringLiteral("FOLHA ") + Folha(), 18) + QStringLiteral("  ")
                            + FE(QStringLiteral("Car.: ") + Zeros(ni("nfpvcarcod"), 4), 18, "nfpvcarcod") + QStringLiteral("  ")
                            + E(QStringLiteral("Ped.Cli.: ") + col(m_pedido, 2), 18),
                        74);
        t->EscreveLinha(E(QStringLiteral("Pg: ") + col(m_pedido, 6), 35) + QStringLiteral("  ")
                        + E(QStringLiteral("Cob: ") + col(m_pedido, 7), 35));
        t->EscreveLinha(E(QStringLiteral("Fantasia: ") + c("parfan"), 35) + u' '
                        + E(QStringLiteral("Vend: ") + col(m_pedido, 1), 35));
        if (ni("nfdevnum") > 0)
            t->EscreveLinha(E(QStringLiteral("Dev.NF: ") + Zeros(ni("nfdevnum"), 6) + u'-' + n("nfdevserie"), 72));
        ultimaLinha();
    }
};

// Layout 18: an 88-line form of 141 columns, the number in double width at
// the top and at the foot, up to twelve financial documents four to a line,
// the delivery address beside them, the items by section with a letter of
// their fiscal classification and a legend of six, the products' RENASEM
// registrations after the observations.
class Folha18 : public FolhaVendidaNF
{
public:
    Folha18() : FolhaVendidaNF({55, 120, 11, 1, 29}, kItens18), m_documentos(PreparaConsultaNF(kDocumentos)) {}

    void ImprimeFolhas(TrabalhoNotaFiscal &trabalho) override
    {
        t = &trabalho;
        carrega();
        m_pagina = 1;
        Cabecalho();
        // 141 columns. letra assigns the classification letter as each line is built, so the
        // legend follows print order.
        imprimeItens([this](const TQuery &i) {
            return E(Zeros(inteiro(i, "nfipprocod"), 6), 13) + E(texto(i, "prodes"), 46)
                   + C(letra(texto(i, "estclfiscal")), 4) + C(texto(i, "nfigtcst"), 4) + C(texto(i, "nfipuveun"), 4)
                   + FD(FormataQuantidade(decimal(i, "nfiqtde"), u"#,##0.0000"), 14, "nfiqtde") + FD(ValorUnitarioLinha(decimal(i, "nfivt"), decimal(i, "nfiqtde")), 17, "vun")
                   + FD(valor(decimal(i, "nfivt")), 20, "nfivt") + D(decimal(i, "nfialiqicms").format(u"#00"), 6) + brancos(13);
        });
        // The observation lines go from line 29, after the items.
        imprimeObservacoes(m_observacoes, 29);
        m_observacoes.clear();
        // The legend is cleared only after the footer, which prints its first six entries.
        rodapeFinal();
        m_legenda.clear();
    }

protected:
    void Cabecalho() override
    {
        IniciaPagina();
        t->Escreve(ESCJ11);
        t->EscreveLinha(numeroLargo(), 2);
        t->EscreveLinha(brancos(99) + marcaX(13), 5);
        // The substitute registration is centred in 37 columns after the CFOP text.
        t->EscreveLinha(E(n("opnfdes"), 44) + C(m_cfop, 18) + C(m_substituto, 37), 10);
        t->EscreveLinha(E(c("pardes") + QStringLiteral(" - ") + c("cliparcod"), 94)
                            + C(FormataCNPJCPF(c("parcnpjcpf")), 30) + D(data(notas(), "nfdemi"), 17),
                        13);
        t->EscreveLinha(E(endereco("cliruaent", "parrua"), 78) + C(endereco("clibaient", "parbai"), 31)
                            + C(endereco("clicepent", "parcep"), 15),
                        15);
        t->EscreveLinha(E(endereco("mundesent", "mundes"), 55) + C(endereco("clifoneent", "parfone"), 27)
                            + C(endereco("munufsiglaent", "munufsigla"), 9) + C(inscricaoDestinatario(), 33),
                        17);
        // Twelve documents at most, four to a line; the statement stays on
        // the row where the block stopped (the thirteenth when there are
        // more), whose kind the footer shows.
        TQuery &d = *m_documentos;
        d.First();
        int impressos = 0;
        for (int linha = 0; linha < 3 && !d.Eof() && !d.IsEmpty(); ++linha) {
            QString texto;
            for (int k = 0; k < 4 && !d.Eof(); ++k) {
                ++impressos;
                texto += E(QStringLiteral("  ") + QString::number(impressos), 5) + E(data(d, "docdvenc"), 11)
                         + E(decimal(d, "docv").format(u"#,##0.00 "), 14);
                if (impressos == 12)
                    break;
                d.Next();
            }
            t->EscreveLinha(texto, linha == 0 ? 20 : 0);
            if (impressos == 12) {
                d.Next();
                break;
            }
        }
        for (int i = 0; i < 2 && i < m_entrega.size(); ++i)
            t->EscreveLinha(brancos(72) + m_entrega.at(i), i == 0 ? 24 : 0);
    }

    void RodapeContinuacao() override
    {
        for (const int linha : {58, 60, 63, 65, 67})
            t->EscreveLinha(Replica(u'*', 141), linha);
        t->EscreveLinha(E(QStringLiteral("FOLHA ") + Folha(), 25), 70);
        for (int i = 0; i < 7; ++i)
            t->EscreveLinha(Replica(u'*', 70));
        // The double-width number at 83 on every continued page.
        t->EscreveLinha(numeroLargo(), 83);
    }

private:
    // The description is the product's section and sub-section.
    static constexpr const char *kItens18 =
        "select nfipprocod,cast(segdes||' '||ssegdes as varchar(254)) as prodes,nfigtcst,nfipuveun,nfiqtde,"
        "(nfi_val_vendido) as vun,(nfi_val_vendido*nfiqtde) as nfivt,nfialiqicms,proref,nfippcod,nfigtcfopcod,"
        "gtlegenda,estclfiscal,est_renasem from nfi join pro on nfinfnum = :0 and nfinfserie = :1 and nfinfparcod = "
        ":2 and nfinfempparcod = :3 and nfipprocod = procod join seg on segcod=prosegcod join sseg on ssegcod = "
        "nfipuvessegcod join est on estprocod=nfipprocod and estempparcod=nfinfempparcod left join gt on "
        "nfigtcod=gtcod Order by prodes";
    static inline const QByteArray ESCJ11{"\x1bJ\x0b"};  // paper advance of 11/216 inch

    struct Classificacao {
        QChar letra;
        QString codigo;
    };

    // The number is right-aligned in 69 columns, not cut, between SO() and DC4().
    QString numeroLargo() const { return SO() + D(numero(), 69, false) + DC4(); }

    // The letter of a classification code (the empty one included), given
    // in order of first printing from "A".
    QString letra(const QString &codigo)
    {
        // Classifications "X", "", "X", "Y" in print order get A, B, A, C.
        for (const Classificacao &e : std::as_const(m_legenda))
            if (e.codigo == codigo)
                return QString(e.letra);
        m_legenda.append({QChar(static_cast<char16_t>(u'A' + m_legenda.size())), codigo});
        return QString(m_legenda.last().letra);
    }

    QString entradaLegenda(int i) const
    {
        // Entry i reads "A - code" left-aligned in 16 columns; past the list's end it is empty.
        return i < m_legenda.size() ? E(QString(m_legenda.at(i).letra) + QStringLiteral(" - ") + m_legenda.at(i).codigo, 16)
                                    : QString();
    }

    // A weight as a general number with a decimal comma and " kg".
    static QString peso(const Decimal &v)
    {
        return v.format(u"0.##########") + QStringLiteral(" kg");
    }

    void carrega()
    {
        abre();
        m_substituto = inscricaoSubstituto();
        ReabreConsultaNF(*m_documentos, t->ChaveNota());
        // Cleared at each load, so both the counting and printing passes assign the same letters
        // from "A".
        m_legenda.clear();
        m_observacoes = observacoesVendidas();
        // RENASEM registrations in reverse order of first appearance.
        QStringList renasem;
        for (m_itens->First(); !m_itens->Eof(); m_itens->Next()) {
            const QString r = texto(*m_itens, "est_renasem");
            // Empty and repeated registrations are skipped; prepend puts the last new one first.
            if (!r.isEmpty() && !renasem.contains(r))
                renasem.prepend(r);
        }
        // Back to the first row, since pedidoDoPrimeiroItem below reads the current row.
        m_itens->First();
        if (!renasem.isEmpty()) {
            // A blank line, then one line per registration; all of them enter the line count.
            m_observacoes << QStringLiteral(" ");
            for (const QString &r : std::as_const(renasem))
                m_observacoes << E(QStringLiteral("RENASEM : ") + r, 130);
        }
        m_totalLinhas += static_cast<int>(m_observacoes.size());
        CalculaPaginas();
        const QString tipo = n("opnftopnfcod");
        // "DC" and "DF" get one blank line; other types get the delivery address with its phone,
        // wrapped at 69.
        m_entrega = tipo == u"DC" || tipo == u"DF"
                        ? QStringList{QStringLiteral(" ")}
                        : QuebraTexto(c("cliruaent") + QStringLiteral(", ") + c("clibaient") + u' ' + c("mundesent")
                                          + u'-' + c("munufsiglaent") + u' ' + c("clicepent")
                                          + QStringLiteral(" Fone: ") + c("clifoneent"),
                                      69, false, true);
        // Columns: 0 pvparcod, 1 pardes, 2 pvpedcli, 3 pvcodrem, 4 parcel.
        m_pedido = pedidoDoPrimeiroItem("select pvparcod,pardes,pvpedcli,pvcodrem,parcel from pv join par on pvcod = "
                                        ":0 and pvempparcod = :1 and pvparcod=parcod");
    }

    void rodapeFinal()
    {
        t->EscreveLinha(D(valor(nd("nfbcicms")), 29) + D(valor(nd("nfvicms")), 31) + D(valor(nd("nfbcicmssub")), 30)
                            + D(valor(nd("nfvicmssub")), 27) + D(valor(nd("nfvp")), 24),
                        58);
        t->EscreveLinha(D(valor(nd("nfvf")), 29) + D(valor(nd("nfvs")), 31) + D(valor(nd("nfvodesp")), 30)
                            + D(valor(nd("nfvipi")), 27) + D(valor(nd("nfvc")), 24),
                        60);
        t->EscreveLinha(E(carga("pardes"), 70) + D(digitoFrete(), 16) + brancos(29)
                            + C(FormataCNPJCPF(carga("parcnpjcpf")), 26),
                        63);
        if (carga("parcod").toInt() > 0)
            t->EscreveLinha(E(ruaBairro(carga("parrua"), carga("parbai")), 71) + C(carga("mundes"), 34)
                                + C(carga("munufsigla"), 10) + C(carga("parierg"), 26),
                            65);
        // "VOLUMES" and the two weights through peso, each with " kg".
        t->EscreveLinha(brancos(25) + C(QStringLiteral("VOLUMES"), 26) + brancos(52) + C(peso(nd("nfpesob")), 26)
                            + C(peso(nd("nfpesol")), 12),
                        67);
        escreve(t, E(QStringLiteral("FOLHA ") + Folha(), 15)
                            + FE(QStringLiteral("No Carga: ") + Zeros(ni("nfpvcarcod"), 4), 39, "nfpvcarcod")
                            + QStringLiteral(" Legenda Cl.Fisc"),
                        70);
        // fpgto of the row where the head's document walk stopped.
        const QString cobranca = m_documentos->IsEmpty() ? QString() : texto(*m_documentos, "fpgto");
        if (!m_itens->IsEmpty())
            m_itens->Last();
        // Legend entries 0 to 5 sit to the right of the next six footer lines.
        escreve(t, FE(QStringLiteral("Vendedor: ") + Zeros(m_pedido.value(0).toInt(), 4), 15, "Vendedor")
                        + E(u' ' + col(m_pedido, 1), 39) + entradaLegenda(0));
        t->EscreveLinha(E(QStringLiteral("FANTASIA: ") + c("parfan"), 54) + entradaLegenda(1));
        escreve(t, FE(QStringLiteral("Cliente: ") + Zeros(c("cliparcod").toInt(), 4), 20, "Cliente")
                        + E(QStringLiteral("Forma de Pagto: ") + cobranca, 34) + entradaLegenda(2));
        t->EscreveLinha(E(QStringLiteral("Horario de Entrega: ") + c("clihoraent"), 54) + entradaLegenda(3));
        t->EscreveLinha(E(QStringLiteral("Recebe Sabado - ") + c("sabado"), 54) + entradaLegenda(4));
        escreve(t, FE(QStringLiteral("Pedido: ") + Zeros(pedidoDoItem(), 4), 20, "nfippcod")
                        + E(QStringLiteral("Pedido do Cliente: ") + col(m_pedido, 2), 34) + entradaLegenda(5));
        if (ni("nfdevnum") > 0)
            t->EscreveLinha(QStringLiteral("Dev. ref. Nota Fiscal: ") + Zeros(ni("nfdevnum"), 6) + u'-'
                            + n("nfdevserie"));
        t->EscreveLinha(numeroLargo(), 83);
    }

    std::unique_ptr<TQuery> m_documentos;
    QString m_substituto;
    QStringList m_entrega;
    QList<Classificacao> m_legenda;
};

// Layout 19: a form printed from column 23, the number beside the mark on
// line 2 and an empty line after it that the line count leaves out (every
// line below lands one further down: the targets here are one less than
// the form's lines), the print time, six instalments three to a line, the
// discount percentage of each item, the observation paragraph without
// accents, the order block under the page number. A page break feeds a
// form into the file too.
class Folha19 : public FolhaVendidaNF
{
public:
    Folha19() : FolhaVendidaNF({54, 100, 6, 2, 25}, kItens19), m_parcelas(PreparaConsultaNF(kParcelas19)) {}

    void ImprimeFolhas(TrabalhoNotaFiscal &trabalho) override
    {
        t = &trabalho;
        carrega();
        m_pagina = 1;
        Cabecalho();
        imprimeItens([](const TQuery &i) {
            const Decimal total = decimal(i, "nfivt");
            const Decimal descontoItem = decimal(i, "nfivdesc");
            // Over a zero printed total the percentage is taken as zero.
            const QString percentual = total.isZero()
                                           ? QStringLiteral("0,00")
                                           : (descontoItem * Decimal(100)).divide(total).format(u"#,##0.0");
            // 114 columns, the width of the continuation strike lines.
            return E(texto(i, "nfipprocod"), 8) + E(texto(i, "prodes"), 50) + C(texto(i, "nfigtcfopcod"), 4)
                   + C(texto(i, "nfigtcst"), 5) + C(texto(i, "nfipuveun"), 4)
                   + FD(FormataQuantidade(decimal(i, "nfiqtde"), u"#000"), 6, "nfiqtde")
                   + FD(ValorUnitarioLinha(total, decimal(i, "nfiqtde")), 8, "vun") + FD(valor(total), 11, "nfivt")
                   + D(percentual, 5) + FD(valor(descontoItem), 10, "Desconto do item") + D(decimal(i, "nfialiqicms").format(u"#00"), 3);
        });
        // This line is written without a fit test and is not in the line count.
        t->EscreveLinha(QStringLiteral(" "));
        imprimeObservacoes(m_observacoes, 25);
        m_observacoes.clear();
        rodapeFinal();
    }

protected:
    void Cabecalho() override
    {
        IniciaPagina();
        t->Escreve(ESCJ1);
        t->EscreveLinha(brancos(67) + marcaX(13) + D(numero(), 33), 2);
        t->ImprimeLinha(QString());
        t->EscreveLinha(E(n("opnfdes"), 29) + C(m_cfop, 6) + C(m_substituto, 30), 6);
        t->EscreveLinha(E(c("pardes") + QStringLiteral(" - ") + c("cliparcod"), 76)
                            + C(FormataCNPJCPF(c("parcnpjcpf")), 20) + D(data(notas(), "nfdemi"), 16),
                        9);
        t->EscreveLinha(E(c("cliruaent"), 56) + C(c("clibaient"), 20) + C(c("clicepent"), 20)
                            + D(data(notas(), "nfdsai"), 16),
                        11);
        t->EscreveLinha(E(c("mundesent"), 49) + C(c("clifoneent"), 18) + C(c("munufsiglaent"), 6)
                            + C(c("parierg"), 21) + D(t->Hora(), 16),
                        13);
        TQuery &p = *m_parcelas;
        p.First();
        for (int linha = 0, impressas = 0; linha < 2 && !p.Eof() && !p.IsEmpty(); ++linha) {
            QString texto;
            for (int k = 0; k < 3 && !p.Eof(); ++k, ++impressas, p.Next())
                texto += E(camposnf::texto(p, "cprpgcod"), 9) + C(data(p, "cprpgdvenc"), 11)
                         + C(decimal(p, "cprpgv").format(u"#,##0.00 "), 18);
            t->EscreveLinha(texto, linha == 0 ? 16 : 0);
        }
        t->EscreveLinha(E(c("parfan"), 110), 20);
    }

    void RodapeContinuacao() override
    {
        for (const int linha : {57, 59, 62, 64, 66})
            t->EscreveLinha(Replica(u'*', 114), linha);
        t->EscreveLinha(E(QStringLiteral("FOLHA ") + Folha(), 25), 68);
        // Five short strikes, each indented by its own amount.
        for (const int recuo : {5, 10, 6, 7, 6})
            t->EscreveLinha(brancos(recuo) + Replica(u'*', 10));
        linhaParceiro();
    }

    // CabeNaPagina calls this between the continuation footer and the new head.
    void AvancaPaginaContinuada() override { t->AvancaFolha(); }

private:
    // The printed total is the value sold; the unit value the net total
    // over the quantity (none for a quantity of 0).
    static constexpr const char *kItens19 =
        "select nfipprocod,prodes,nfigtcst,nfipuveun,nfiqtde,(nfivt/nullif(nfiqtde,0)) as vun,"
        "(nfi_val_vendido*nfiqtde) as nfivt,nfialiqicms,proref,nfippcod,nfigtcfopcod,gtlegenda,nfivdesc from nfi join "
        "vw_produto on nfinfnum = :0 and nfinfserie = :1 and nfinfparcod = :2 and nfinfempparcod = :3 and nfipprocod "
        "= procod and ssegcod = nfipuvessegcod and estempparcod = nfinfempparcod left join gt on nfigtcod=gtcod "
        "Order by prodes";
    // The receivable's instalments without status 'D', of any collection type, in receivable and
    // instalment order.
    static constexpr const char *kParcelas19 =
        "Select cprpgcprcod,cprpgcod,cprpgdvenc,cprpgv,cast(case when tctdoc='CH' then 'CH/DH' else tctdoc end as "
        "varchar(5)) as fpgto from cpr join cprpg on cprtipo='CRC' and cprdocnum = :0 and cprdocserie = :1 and "
        "cprparcod = :2 and cprempparcod = :3 and cprpgcprempparcod = cprempparcod and cprpgcprcod = cprcod and "
        "cprpgsta <> 'D' join tc on tccod = cprpgtccod order by cprpgcprcod,cprpgcod";
    static inline const QByteArray ESCJ1{"\x1bJ\x01"};  // paper advance of 1/216 inch

    void carrega()
    {
        abre();
        m_substituto = inscricaoSubstituto();
        ReabreConsultaNF(*m_parcelas, t->ChaveNota());
        const QString texto = QStringList{RetornaValor(QStringLiteral("select nfobs from nf where nfnum = :0 and "
                                                                      "nfserie = :1 and nfparcod = :2 and "
                                                                      "nfempparcod = :3"),
                                                       t->ChaveNota())
                                              .toString(),
                                          QStringLiteral(" "), mensagemEmpresa()}
                                  .join(QStringLiteral("\r\n"));
        // Accents are removed before wrapping at 115 columns.
        m_observacoes = QuebraTexto(RemoveAcentos(texto), 115, true, true);
        m_totalLinhas += static_cast<int>(m_observacoes.size());
        CalculaPaginas();
        // Column 5, pvdlanc, feeds dataPedido; 1 is the seller, 2 the customer's order and 4 the
        // mobile.
        m_pedido = pedidoDoPrimeiroItem("select pvparcod,pardes,pvpedcli,pvcodrem,parcel,pvdlanc from pv join par on "
                                        "pvcod = :0 and pvempparcod = :1 and pvparcod=parcod");
    }

    void linhaParceiro()
    {
        t->EscreveLinha(brancos(32) + E(c("pardes") + QStringLiteral(" - ") + c("cliparcod"), 61) + E(numero(), 10),
                        81);
    }

    // The order's date as the system shows a moment: the time only when
    // there is one.
    QString dataPedido() const
    {
        const QDateTime momento = m_pedido.value(5).toDateTime();
        if (!momento.isValid())
            return QString();
        return momento.toString(momento.time() == QTime(0, 0) ? QStringLiteral("dd/MM/yyyy")
                                                               : QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }

    void rodapeFinal()
    {
        t->EscreveLinha(D(valor(nd("nfbcicms")), 23) + D(valor(nd("nfvicms")), 23) + D(valor(nd("nfbcicmssub")), 23)
                            + D(valor(nd("nfvicmssub")), 23) + D(valor(nd("nfvp")), 21),
                        57);
        t->EscreveLinha(D(valor(nd("nfvf")), 23) + D(valor(nd("nfvs")), 23) + D(valor(nd("nfvodesp")), 23)
                            + D(valor(nd("nfvipi")), 23) + D(valor(nd("nfvc")), 21),
                        59);
        t->EscreveLinha(E(carga("pardes"), 58) + D(digitoFrete(), 16) + brancos(23)
                            + C(FormataCNPJCPF(carga("parcnpjcpf")), 18),
                        62);
        t->EscreveLinha(E(carga("parrua") + QStringLiteral(", ") + carga("parbai"), 58) + C(carga("mundes"), 35)
                            + C(carga("munufsigla"), 4) + C(carga("parierg"), 18),
                        64);
        // The quantity sum is printed with "#,##0".
        t->EscreveLinha(E(m_quantidade.format(u"#,##0"), 19) + C(QStringLiteral("Diversas"), 19)
                            + C(QStringLiteral("Diversas"), 20) + brancos(21) + C(valor(nd("nfpesob")), 18)
                            + C(valor(nd("nfpesol")), 18),
                        66);
        const int carregamento = ni("nfpvcarcod");
        // The loading code stays blank when there is no loading.
        t->EscreveLinha(E(QStringLiteral("FOLHA ") + Folha(), 25)
                            + E(QStringLiteral("No Carga: ") + (carregamento > 0 ? Zeros(carregamento, 4) : QString()),
                                25),
                        68);
        if (!m_itens->IsEmpty())
            m_itens->Last();
        // An indented block follows: the last item's order number, its date, the customer code,
        // seller, mobile and customer's order.
        escreve(t, brancos(5) + FC(Zeros(pedidoDoItem(), 4), 20, "nfippcod"));
        t->EscreveLinha(brancos(10) + C(dataPedido(), 15));
        escreve(t, brancos(6) + FC(Zeros(c("cliparcod").toInt(), 4), 20, "Cliente"));
        t->EscreveLinha(brancos(7) + E(col(m_pedido, 1), 18));
        t->EscreveLinha(brancos(6) + E(QStringLiteral("Cel.: ") + col(m_pedido, 4), 19));
        t->EscreveLinha(E(QStringLiteral("Ped.Cli: ") + col(m_pedido, 2), 25));
        if (ni("nfdevnum") > 0)
            t->EscreveLinha(E(QStringLiteral("Dev.NF:") + Zeros(ni("nfdevnum"), 6) + u'-' + n("nfdevserie"), 25));
        linhaParceiro();
    }

    std::unique_ptr<TQuery> m_parcelas;
    QString m_substituto;
};

} // namespace folhascontnf

// Each factory returns a new form object, so prepared statements and legends are never shared
// between callers.
std::unique_ptr<PaginaNotaFiscal> PaginaLayout13()
{
    return std::make_unique<folhascontnf::Folha13>();
}

std::unique_ptr<PaginaNotaFiscal> PaginaLayout15()
{
    return std::make_unique<folhascontnf::Folha15>();
}

std::unique_ptr<PaginaNotaFiscal> PaginaLayout16()
{
    return std::make_unique<folhascontnf::Folha16>();
}

std::unique_ptr<PaginaNotaFiscal> PaginaLayout25()
{
    return std::make_unique<folhascontnf::Folha25>();
}

std::unique_ptr<PaginaNotaFiscal> PaginaLayout26()
{
    return std::make_unique<folhascontnf::Folha26>();
}

std::unique_ptr<PaginaNotaFiscal> PaginaLayout18()
{
    return std::make_unique<folhascontnf::Folha18>();
}

std::unique_ptr<PaginaNotaFiscal> PaginaLayout19()
{
    return std::make_unique<folhascontnf::Folha19>();
}

} // namespace kv
