// Invoice layouts 38 and 32. Layout 38: an 88-line condensed form with one
// blank of margin, no instalments, "Pedido.txt" for the file, whose pages
// are parted by form feeds while its invoices are not. Layout 32: a 96-line
// condensed form without a margin, the bank-slip instalments three to a
// line under every page's header, and the last page's loading, fantasy
// name, customer order and contact.
#include "printing/LayoutNF32.h"

#include "core/Documentos.h"
#include "core/RotinasTexto.h"
#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "printing/TextoImpressao.h"

namespace kv {

// The receivable's instalments (type 'CRC') of one invoice are bound by number, series, partner
// and company, in that order. Those with status 'D' are left out, only those whose collection
// type's document is 'BO' are kept, and the rows are ordered by receivable and then instalment
// code, so the k/n label always counts them in the same order.
const char *const SqlParcelasBoletoNF =
    "Select cprpgcprcod,cprpgcod,cprpgdvenc,cprpgv,cast(case when tctdoc='CH' then 'CH/DH' else tctdoc end as "
    "varchar(5)) as fpgto,tcdes from cpr join cprpg on cprtipo='CRC' and cprdocnum = :0 and cprdocserie = :1 and "
    "cprparcod = :2 and cprempparcod = :3 and cprpgcprempparcod = cprempparcod and cprpgcprcod = cprcod and cprpgsta "
    "<> 'D'  join tc on tccod = cprpgtccod and tctdoc = 'BO' order by cprpgcprcod,cprpgcod";

namespace layouts38e32 {

// Layout38 keeps LayoutNFTexto's page flow and supplies only the head, the item line and the
// footer; Nota, Parceiro, Item, Carga and ImprimeLinha come from the base.
class Layout38 : public LayoutNFTexto
{
public:
    // The slot where LayoutNF32 passes SqlParcelasBoletoNF is null here.
    Layout38()
        : LayoutNFTexto({SqlParceiroNF, nullptr, SqlItensNF, SqlPedidoNF, 22, 1, 51, 119, 105, {}, false, 0, true})
    {
    }

protected:
    // Each head line goes to a fixed form line, the second argument of ImprimeLinha, in rising
    // order 1, 4, 11, 14, 16 and 18; IniciaFolha comes first, ahead of every placed line.
    void ImprimeCabecalho() override
    {
        IniciaFolha();
        // The number is zero-padded to six digits and right-aligned in six columns after 90
        // blanks, so invoice 4521 prints "004521" in columns 91 to 96. As a Figura carrying the
        // field name "nfnum", it is not cut as the Corta cells are.
        ImprimeLinha(Corta({}, 90) + Figura(Zeros(NotaInteiro("nfnum"), 6), 6, u'd', QStringLiteral("nfnum")), 1);
        ImprimeLinha(Corta({}, 60) + MarcaSaida(13), 4);
        ImprimeLinha(u' ' + Corta(Nota("opnfdes"), 28) + Corta(TextoCFOP, 4, u'c'), 11);
        // The partner name and code, joined by " - ", share one 56-column cell, so a long name
        // leaves less room for the code. The formatted CNPJ/CPF is centred in 30 columns and
        // nfdemi is right-aligned in 10, for 97 columns in all with the leading blank.
        ImprimeLinha(u' ' + Corta(Parceiro("pardes") + QStringLiteral(" - ") + Parceiro("cliparcod"), 56)
                         + Corta(FormataCNPJCPF(Parceiro("parcnpjcpf")), 30, u'c') + Corta(NotaData("nfdemi"), 10, u'd'),
                     14);
        // Also 97 columns (1+46+17+23+10), so nfdsai ends in the same column as nfdemi on the line
        // above.
        ImprimeLinha(u' ' + Corta(Parceiro("cliruaent"), 46) + Corta(Parceiro("clibaient"), 17, u'c')
                         + Corta(Parceiro("clicepent"), 23, u'c') + Corta(NotaData("nfdsai"), 10, u'd'),
                     16);
        ImprimeLinha(u' ' + Corta(Parceiro("mundes"), 29) + Corta(Parceiro("clifoneent"), 25, u'c')
                         + Corta(Parceiro("munufsigla"), 3, u'c') + Corta(Parceiro("parierg"), 20, u'c'),
                     18);
    }

    // The line is 100 columns. Code, description, CFOP, CST and unit take 9+47+5+5+3 and are cut
    // to width. The four Figura cells follow: quantity (6), unit value (10), total (11) and rate
    // (4), each carrying its field name.
    LinhaTexto LinhaItem() const override
    {
        return Corta(Item("nfipprocod"), 9) + Corta(Item("prodes"), 47) + Corta(Item("nfigtcfopcod"), 5, u'c')
               + Corta(Item("nfigtcst"), 5, u'c') + Corta(Item("nfipuveun"), 3)
               + Figura(FormataQuantidade(ItemValor("nfiqtde"), u"#000"), 6, u'd', QStringLiteral("nfiqtde")) + Figura(ItemUnitario(), 10, u'd', QStringLiteral("vun"))
               + Figura(FormataValor(ItemValor("nfivt")), 11, u'd', QStringLiteral("nfivt"))
               + Figura(FormataValor(ItemValor("nfialiqicms"), u"#00"), 4, u'd', QStringLiteral("nfialiqicms"));
    }

    // Mode 1 fills the footer with the invoice's values. Any other mode writes asterisks on the
    // same five value lines. Both branches write the page text at 65, and the line at 82 closes
    // both.
    void ImprimeRodape(int modo) override
    {
        const QString b(u' ');
        if (modo == 1) {
            // The fields nfbcicms to nfvp are right-aligned in cells of 18, 18, 20, 18 and 23
            // columns after the one-blank margin.
            ImprimeLinha(b + ValoresNota({"nfbcicms", "nfvicms", "nfbcicmssub", "nfvicmssub", "nfvp"},
                                         {18, 18, 20, 18, 23}),
                         54);
            // A fixed zero before the total.
            ImprimeLinha(b + ValoresNota({"nfvf", "nfvs", "nfvodesp", "nfvipi"}, {13, 14, 14, 15})
                             + Figura(FormataValor(Decimal()), 16, u'd', QStringLiteral("Valor")) + ValoresNota({"nfvc"}, {25}),
                         56);
            // FretePorConta is right-aligned in 2 columns, then 20 blanks, then the carrier's
            // CNPJ/CPF in an 18-column cell: 1+54+2+20+18 = 95 columns.
            ImprimeLinha(b + Corta(Carga("pardes"), 54) + Corta(QString(FretePorConta), 2, u'd') + Corta({}, 20)
                             + Corta(FormataCNPJCPF(Carga("parcnpjcpf")), 18),
                         59);
            // Street and district are joined by ", " in one 55-column cell, so the cell shows ", "
            // even when both come back empty.
            ImprimeLinha(b + Corta(Carga("parrua") + QStringLiteral(", ") + Carga("parbai"), 55)
                             + Corta(Carga("mundes"), 15, u'c') + Corta(Carga("munufsigla"), 5, u'c')
                             + Corta(Carga("parierg"), 18, u'c'),
                         61);
            // QtdeTotal is a left-aligned figure in 15 columns. The two "Diversas" texts and 15
            // blanks sit between it and the two weights, each a centred 15-column figure.
            ImprimeLinha(b + Figura(FormataQuantidade(QtdeTotal, u"#,##0.00"), 15, u'e', QStringLiteral("Quantidade total")) + Corta(QStringLiteral("Diversas"), 20, u'c')
                             + Corta(QStringLiteral("Diversas"), 17, u'c') + Corta({}, 15)
                             + Figura(FormataValor(NotaValor("nfpesob")), 15, u'c', QStringLiteral("nfpesob"))
                             + Figura(FormataValor(NotaValor("nfpesol")), 15, u'c', QStringLiteral("nfpesol")),
                         63);
            ImprimeLinha(b + Corta(TextoFolha(), 70), 65);
            // b is passed along, so the order lines under these labels also start with the
            // one-blank margin.
            ImprimeLinhasPedido({QStringLiteral("Carregamento: "), QStringLiteral("Ped.Tavrin: "),
                                 QStringLiteral("Vendedor: ")},
                                {70, 70, 70, 70}, 0, b);
        } else {
            // These are the five value lines mode 1 writes, each filled with 79 asterisks.
            for (const int linha : {54, 56, 59, 61, 63})
                ImprimeLinha(b + Replica(u'*', 79), linha);
            ImprimeLinha(b + Corta(TextoFolha(), 70), 65);
            ImprimeLinha(b + Replica(u'*', 70));
        }
        // Both modes end here: 29 blanks, then the fantasy name and code cut to 57, then the
        // number zero-padded to six and left-aligned in its 6-column figure.
        ImprimeLinha(Corta({}, 29) + Corta(Parceiro("parfan") + QStringLiteral(" - ") + Parceiro("cliparcod"), 57)
                         + Figura(Zeros(NotaInteiro("nfnum"), 6), 6, u'e', QStringLiteral("nfnum")),
                     82);
    }
};

} // namespace layouts38e32

LayoutNF32::LayoutNF32()
    : LayoutNF32({SqlParceiroContatoNF, SqlParcelasBoletoNF, SqlItensNF, SqlPedidoNF, 28, 1, 62, 119, 119, {}}, 136, 2,
                 18, {})
{
}

LayoutNF32::LayoutNF32(AjustesLayoutNF ajustes, int larguraMensagens, int linhaNumero, int linhaCidade,
                       ParcelasBoletoNF parcelas)
    : LayoutNFTexto(std::move(ajustes)), m_larguraMensagens(larguraMensagens), m_linhaNumero(linhaNumero),
      m_linhaCidade(linhaCidade), m_parcelas(std::move(parcelas))
{
}

// Tax messages for any partner, wrapped, a blank line first.
void LayoutNF32::MontaMensagens()
{
    // With the default constructor the width is 136.
    MontaMensagensComBranco(m_larguraMensagens);
}

// Builds one instalment cell from QueryParcelas' current row. The invoice number is zero-padded to
// four and followed by " k/n", right-aligned in m_parcelas.rotulo; the due date as dd/MM/yyyy and
// the value follow, each right-aligned. For invoice 57, second of five slips, the label is "0057
// 2/5". The caller walks the rows and supplies k and n.
LinhaTexto LayoutNF32::ParcelaBoleto(int k, int n) const
{
    const TQuery &p = *QueryParcelas;
    return Figura(Zeros(NotaInteiro("nfnum"), 4) + u' ' + QString::number(k) + u'/' + QString::number(n),
                 m_parcelas.rotulo, u'd', QStringLiteral("nfnum"))
           + Corta(p.FieldByName(QStringLiteral("cprpgdvenc"))->AsDateTime().toString(QStringLiteral("dd/MM/yyyy")),
                   m_parcelas.data, u'd')
           + Figura(FormataValor(p.FieldByName(QStringLiteral("cprpgv"))->AsDecimal()), m_parcelas.valor, u'd', QStringLiteral("cprpgv"));
}

// The label counts every bank slip (n), also those left out.
void LayoutNF32::ImprimeParcelasBoleto()
{
    const int n = QueryParcelas->RecordCount();
    LinhaTexto linha = m_parcelas.prefixo;
    int naLinha = 0;
    int escritas = 0;
    int k = 0;
    for (QueryParcelas->First(); !QueryParcelas->Eof(); QueryParcelas->Next()) {
        if (naLinha == 3) {
            ImprimeLinha(linha, m_parcelas.linha);
            if (m_parcelas.maxLinhas > 0 && ++escritas == m_parcelas.maxLinhas)
                return;
            // Lines after the first start with prefixoSeguintes instead of prefixo; all of them go
            // to target m_parcelas.linha.
            linha = m_parcelas.prefixoSeguintes;
            naLinha = 0;
        }
        linha += ParcelaBoleto(++k, n);
        ++naLinha;
    }
    // With no slips, naLinha stays 0 and the line holds only the prefix; it prints only when
    // semParcelaImprime is set.
    if (naLinha > 0 || m_parcelas.semParcelaImprime)
        ImprimeLinha(linha, m_parcelas.linha);
}

void LayoutNF32::ImprimeCabecalho()
{
    IniciaFolha();
    // 85 blanks, then MarcaSaida(19), then the number zero-padded to six and right-aligned in a
    // 32-column figure, at m_linhaNumero (2 by default).
    ImprimeLinha(Corta({}, 85) + MarcaSaida(19) + Figura(Zeros(NotaInteiro("nfnum"), 6), 32, u'd', QStringLiteral("nfnum")), m_linhaNumero);
    ImprimeLinha(Corta(Nota("opnfdes"), 39) + Corta(TextoCFOP, 9, u'c'), 8);
    ImprimeLinha(Corta(Parceiro("pardes") + QStringLiteral(" - ") + Parceiro("cliparcod"), 82)
                     + Corta(FormataCNPJCPF(Parceiro("parcnpjcpf")), 34, u'c') + Corta(NotaData("nfdemi"), 20, u'd'),
                 12);
    ImprimeLinha(Corta(Parceiro("cliruaent"), 67) + Corta(Parceiro("clibaient"), 32, u'c')
                     + Corta(Parceiro("clicepent"), 16, u'c') + Corta(NotaData("nfdsai"), 20, u'd'),
                 15);
    // The town line ends with t->Hora() right-aligned in 20 columns; its target m_linhaCidade is
    // 18 by default.
    ImprimeLinha(Corta(Parceiro("mundes"), 49) + Corta(Parceiro("clifoneent"), 27, u'c')
                     + Corta(Parceiro("munufsigla"), 6, u'c') + Corta(Parceiro("parierg"), 33, u'c')
                     + Corta(t->Hora(), 20, u'd'),
                 m_linhaCidade);
    // The instalment block comes last, after the town line.
    ImprimeParcelasBoleto();
}

// The line is 137 columns. Code 7 and description 80 are cut; CFOP 5, CST 4 and unit 3 are
// right-aligned; then come the figures quantity (10), unit value (10), total (14) and rate (4).
LinhaTexto LayoutNF32::LinhaItem() const
{
    return Corta(Item("nfipprocod"), 7) + Corta(Item("prodes"), 80) + Corta(Item("nfigtcfopcod"), 5, u'd')
           + Corta(Item("nfigtcst"), 4, u'd') + Corta(Item("nfipuveun"), 3, u'd')
           + Figura(FormataQuantidade(ItemValor("nfiqtde"), u"#000"), 10, u'd', QStringLiteral("nfiqtde")) + Figura(ItemUnitario(), 10, u'd', QStringLiteral("vun"))
           + Figura(FormataValor(ItemValor("nfivt")), 14, u'd', QStringLiteral("nfivt"))
           + Figura(FormataValor(ItemValor("nfialiqicms"), u"#00"), 4, u'd', QStringLiteral("nfialiqicms"));
}

// The split matches layout 38's. Mode 1 fills the values. Other modes put 134-column asterisk
// lines on the same five targets and six 70-column ones under the page text. The line at 91
// follows in both.
void LayoutNF32::ImprimeRodape(int modo)
{
    if (modo == 1) {
        // One width list serves both value rows, so each field of the second row sits under the
        // matching field of the first.
        const std::initializer_list<int> larguras{24, 27, 26, 26, 32};
        ImprimeLinha(ValoresNota({"nfbcicms", "nfvicms", "nfbcicmssub", "nfvicmssub", "nfvp"}, larguras), 65);
        ImprimeLinha(ValoresNota({"nfvf", "nfvs", "nfvodesp", "nfvipi", "nfvc"}, larguras), 68);
        ImprimeLinha(Corta(Carga("pardes"), 65) + Corta(QString(FretePorConta), 14, u'd') + Corta({}, 22)
                         + Corta(FormataCNPJCPF(Carga("parcnpjcpf")), 34, u'c'),
                     72);
        ImprimeLinha(Corta(Carga("parrua") + u' ' + Carga("parbai"), 65) + Corta(Carga("mundes"), 32, u'c')
                         + Corta(Carga("munufsigla"), 6, u'c') + Corta(Carga("parierg"), 34, u'c'),
                     75);
        ImprimeLinha(Figura(FormataQuantidade(QtdeTotal, u"#,##0.00"), 14, u'c', QStringLiteral("Quantidade total")) + Corta(QStringLiteral("Diversas"), 26, u'c')
                         + Corta(QStringLiteral("Diversas"), 20, u'c') + Corta({}, 28)
                         + Figura(FormataValor(NotaValor("nfpesob")), 21, u'c', QStringLiteral("nfpesob"))
                         + Figura(FormataValor(NotaValor("nfpesol")), 22, u'c', QStringLiteral("nfpesol")),
                     77);
        // The page text goes to 80, cut to 70 columns; LinhasCliente lines follow without targets,
        // each cut to 70.
        ImprimeLinha(Corta(TextoFolha(), 70), 80);
        for (const QString &l : LinhasCliente())
            ImprimeLinha(Corta(l, 70));
    } else {
        for (const int linha : {65, 68, 72, 75, 77})
            ImprimeLinha(Replica(u'*', 134), linha);
        ImprimeLinha(Corta(TextoFolha(), 53), 80);
        for (int i = 0; i < 6; ++i)
            ImprimeLinha(Replica(u'*', 70));
    }
    // 28 blanks, then "CNPJ: " with the partner's unformatted CNPJ/CPF, two blanks, the fantasy
    // name and the code, all cut to 89; then the number right-aligned in a 19-column figure.
    ImprimeLinha(Corta({}, 28)
                     + Corta(QStringLiteral("CNPJ: ") + Parceiro("parcnpjcpf") + QStringLiteral("  ") + Parceiro("parfan")
                                 + QStringLiteral(" - ") + Parceiro("cliparcod"),
                             89)
                     + Figura(Zeros(NotaInteiro("nfnum"), 6), 19, u'd', QStringLiteral("nfnum")),
                 91);
}

// Each call builds a new form object, so nothing carries over between callers.
std::unique_ptr<PaginaNotaFiscal> PaginaLayout38()
{
    return std::make_unique<layouts38e32::Layout38>();
}

std::unique_ptr<PaginaNotaFiscal> PaginaLayout32()
{
    return std::make_unique<LayoutNF32>();
}

} // namespace kv
