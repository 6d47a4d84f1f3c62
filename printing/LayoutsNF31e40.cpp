// Invoice layouts 31 and 40, built like layout 37 on a 90-line form without
// a margin. Layout 31: no continuation line of its own (the starred block of
// a continued page says " Continua") and the item's stored total. Layout 40:
// quantity and unit before the description, the exit mark on line 7 or 9,
// the plate's and the carrier's state letter by letter in boxes of five.
#include "printing/LayoutNF37.h"

#include "core/Documentos.h"
#include "core/RotinasTexto.h"
#include "printing/TextoImpressao.h"

namespace kv {

namespace layouts31e40 {

// The items with their stored total.
const char *const kItens31 =
    "select nfipprocod, proref, prodes, nfigtcst, nfipuveun, nfiqtde, (nfivt/nullif(nfiqtde,0)) as vun, nfivt, nfivv, "
    "nfivdesc, nfialiqicms, proref, nfippcod, nfigtcfopcod, gtlegenda from nfi join vw_produto on nfinfnum = :0 and "
    "nfinfserie = :1 and nfinfparcod = :2 and nfinfempparcod = :3 and nfipprocod = procod and estempparcod = "
    "nfinfempparcod and ssegcod = nfipuvessegcod left join gt on nfigtcod=gtcod Order by prodes";

// Layout 31 reads its items through kItens31, whose vun column is the stored total divided by the
// quantity; nullif turns a zero quantity into null instead of a division error. It keeps
// LayoutNF37's grid logic but prints its own header, item line and footer.
class Layout31 : public LayoutNF37
{
public:
    // Compared with LayoutNF37's default settings, this swaps in kItens31 and changes the numbers
    // 31, 63, 136, 136 and 0 to 30, 58, 0, 0 and 31. The other entries are the same.
    Layout31()
        : LayoutNF37({SqlParceiroContatoNF, SqlParcelasNF, kItens31, SqlPedidoPlanoNF, 30, 1, 58, 0, 0, {}, false, 31,
                      false, true})
    {
    }

protected:
    // The starred block of the continued page carries the word instead.
    QString TextoContinua(int) const override { return {}; }

    // Header of every page. Each field is cut to a fixed width, so columns stay put whatever the
    // data holds.
    void ImprimeCabecalho() override
    {
        IniciaFolha();
        // An exit invoice is one whose opnfnat, trimmed, is exactly "S". Any other value,
        // including an empty one, counts as an entry.
        const bool saida = Nota("opnfnat").trimmed() == QLatin1String("S");
        ImprimeLinha(Corta({}, 92) + Corta(QStringLiteral("XX"), 20, saida ? u'e' : u'd')
                         + Figura(Zeros(NotaInteiro("nfnum"), 6), 33, u'd', QStringLiteral("nfnum")),
                     7);
        // Every header line but the first starts after this 15-column indent.
        const QString b = Corta({}, 15);
        ImprimeLinha(b + Corta(Nota("opnfdes"), 33) + Corta(TextoCFOP, 6), 17);
        ImprimeLinha(b + Corta(Parceiro("pardes") + QStringLiteral(" - ") + Parceiro("cliparcod"), 80)
                         + Corta(FormataCNPJCPF(Parceiro("parcnpjcpf")), 18) + Corta(NotaData("nfdemi"), 25, u'd'),
                     20);
        ImprimeLinha(b + Corta(Parceiro("cliruaent"), 63) + Corta(Parceiro("clibaient"), 30)
                         + Corta(Parceiro("clicepent"), 12) + Corta(NotaData("nfdsai"), 18, u'd'),
                     23);
        ImprimeLinha(b + Corta(Parceiro("mundes"), 50) + Corta(Parceiro("clifoneent"), 20)
                         + Corta(Parceiro("munufsigla"), 8) + Corta(Parceiro("parierg"), 25),
                     25);
        ImprimeParcelasLinha(26, Corta({}, 39));
    }

    // The item line is 16 blanks, then code, description, CFOP, CST, unit, quantity, unit price,
    // total and ICMS rate, for 140 columns in all.
    LinhaTexto LinhaItem() const override
    {
        return Corta({}, 16) + Figura(FormataValor(ItemValor("nfipprocod"), u"#000000"), 9, u'e', QStringLiteral("nfipprocod")) + Corta(Item("prodes"), 50)
               + Corta(Item("nfigtcfopcod"), 5, u'd') + Corta(Item("nfigtcst"), 6, u'd')
               + Corta(Item("nfipuveun"), 9, u'c') + Figura(FormataQuantidade(ItemValor("nfiqtde"), u"#000"), 6, u'd', QStringLiteral("nfiqtde"))
               + Figura(ItemUnitario(), 14, u'd', QStringLiteral("vun")) + Figura(FormataValor(ItemValor("nfivt")), 20, u'd', QStringLiteral("nfivt"))
               + Figura(FormataValor(ItemValor("nfialiqicms"), u"#00"), 5, u'd', QStringLiteral("nfialiqicms"));
    }

    // With modo 1 the footer prints totals, carrier and weights. Any other value stars out those
    // same rows. The last three lines are printed in both cases.
    void ImprimeRodape(int modo) override
    {
        // Each footer line starts after this 16-column indent.
        const QString b = Corta({}, 16);
        if (modo == 1) {
            // The five value boxes are 137 columns wide. Both rows of totals share these widths,
            // so their figures line up.
            const std::initializer_list<int> larguras{37, 25, 25, 25, 25};
            ImprimeLinha(ValoresNota({"nfbcicms", "nfvicms", "nfbcicmssub", "nfvicmssub", "nfvp"}, larguras), 58);
            ImprimeLinha(ValoresNota({"nfvf", "nfvs", "nfvodesp", "nfvipi", "nfvc"}, larguras), 60);
            ImprimeLinha(b + Corta(Carga("pardes"), 72) + Corta(QString(FretePorConta), 4, u'd')
                             + Corta(PlacaVeiculo, 10, u'd') + Corta(UFPlaca, 4, u'c')
                             + Corta(Documento(Carga("parcnpjcpf")), 30, u'd'),
                         64);
            // The carrier's street and district share one 61-column box, so a long street cuts the
            // district short.
            ImprimeLinha(b + Corta(Carga("parrua") + u' ' + Carga("parbai"), 61) + Corta(Carga("mundes"), 33)
                             + Corta(Carga("munufsigla"), 4, u'c') + Corta(Carga("parierg"), 18, u'd'),
                         67);
            ImprimeLinha(b + Figura(FormataQuantidade(QtdeTotal, u"#,##0.00"), 11, u'c', QStringLiteral("Quantidade total")) + Corta(QStringLiteral("Diversas"), 23, u'c')
                             + Corta(QStringLiteral("Diversas"), 18, u'c')
                             + Figura(FormataValor(NotaValor("nfpesob")), 45, u'd', QStringLiteral("nfpesob"))
                             + Figura(FormataValor(NotaValor("nfpesol")), 25, u'd', QStringLiteral("nfpesol")),
                         69);
        } else {
            // This layout's TextoContinua is empty, so the word is written here. It is 110 stars
            // plus " Continua" on row 58, where the first row of totals would go.
            ImprimeLinha(b + Replica(u'*', 110) + QStringLiteral(" Continua"), 58);
            // The starred rows match the rows the full footer fills (60, 64, 67, 69), so a
            // continued page covers the same boxes.
            for (const int linha : {60, 64, 67, 69})
                ImprimeLinha(b + Replica(u'*', 120), linha);
        }
        // On a continued page the order is the one of the item that opens
        // the next page (the last one before a message line).
        ImprimeLinha(b
                         + Corta(QStringLiteral("FOLHA:") + Zeros(Folha, 2) + u'/' + Zeros(TotalFolhas, 2)
                                     + QStringLiteral("  Fantasia:") + Parceiro("parfan"),
                                 90),
                     77);
        // The order is read from the current item's nfippcod, not from the invoice. Each code is
        // given six places through Zeros.
        ImprimeLinha(b
                     + Corta(QStringLiteral("Carregamento: ") + Zeros(NotaInteiro("nfpvcarcod"), 6)
                                 + QStringLiteral("  RCA: ") + Zeros(CodigoVendedor, 6)
                                 + QStringLiteral("  Motorista: ")
                                 + Zeros(NotaInteiro("nfmotcod"), 6) + QStringLiteral("  Pedido: ")
                                 + FormataValor(ItemValor("nfippcod"), u"#000000"),
                             90));
        ImprimeLinha(Corta({}, 35)
                         + Corta(TextoParceiro(), 85)
                         + Figura(Zeros(NotaInteiro("nfnum"), 6), 18, u'd', QStringLiteral("nfnum")),
                     89);
        // The page ends on line 89: a line 91 past the 90-line form set by
        // the layout printed on the next sheet, and its form feed threw a
        // whole sheet away.
    }
};

// A state's letter by its position, centred in its box of five.
QString letra(const QString &uf, int i)
{
    // QString::mid past the end gives an empty string. So a state with fewer than two letters
    // leaves its second box blank, and "SP" gives "S" and "P" in boxes of five.
    return Corta(uf.mid(i, 1), 5, u'c');
}

// Layout 40 passes exactly LayoutNF37's default settings. Only the overridden header, item line
// and footer differ.
class Layout40 : public LayoutNF37
{
public:
    Layout40()
        : LayoutNF37({SqlParceiroContatoNF, SqlParcelasNF, SqlItensNF, SqlPedidoPlanoNF, 31, 1, 63, 136, 136, {}, false,
                      0, false, true})
    {
    }

protected:
    void ImprimeCabecalho() override
    {
        IniciaFolha();
        // True only for a trimmed opnfnat of "S", as in layout 31.
        const bool saida = Nota("opnfnat").trimmed() == QLatin1String("S");
        // The mark is 93 blanks plus "X" in 3 columns: 96 columns in all.
        const QString marca = Corta({}, 93) + Corta(QStringLiteral("X"), 3, u'd');
        // On an entry, 96 blanks take the mark's place. The invoice number therefore starts at
        // column 97 either way and ends at 149.
        ImprimeLinha((saida ? marca : Corta({}, 96)) + Figura(Zeros(NotaInteiro("nfnum"), 6), 53, u'd', QStringLiteral("nfnum")), 7);
        if (!saida)
            ImprimeLinha(marca, 9);
        const QString b(u' ');
        ImprimeLinha(Corta(Nota("opnfdes"), 28) + b + Corta(TextoCFOP, 11, u'c'), 14);
        ImprimeLinha(Corta({}, 18) + Corta(Parceiro("pardes") + QStringLiteral(" - ") + Parceiro("cliparcod"), 100)
                         + Corta({}, 2) + Corta(NotaData("nfdemi"), 30, u'c'),
                     17);
        ImprimeLinha(Corta({}, 9) + Corta(Parceiro("cliruaent"), 109), 19);
        ImprimeLinha(Corta({}, 8) + Corta(Parceiro("mundes"), 26) + b + Corta(Parceiro("clifoneent"), 30, u'c') + b
                         + Corta(Parceiro("clibaient"), 40, u'c') + Corta({}, 2)
                         + Corta(Parceiro("munufsigla"), 11, u'c'),
                     21);
        ImprimeLinha(Corta(FormataCNPJCPF(Parceiro("parcnpjcpf")), 45, u'c') + b + Corta(Parceiro("parierg"), 45, u'c')
                         + b + Corta(Parceiro("clicepent"), 26, u'c'),
                     22);
        ImprimeParcelasLinha(25, Corta({}, 4));
    }

    // Quantity and unit come before the description here. The line is 146 columns.
    LinhaTexto LinhaItem() const override
    {
        return Figura(FormataValor(ItemValor("nfipprocod"), u"#0000"), 7, u'e', QStringLiteral("nfipprocod")) + Corta({}, 2)
               + Figura(FormataQuantidade(ItemValor("nfiqtde"), u"#000"), 6, u'd', QStringLiteral("nfiqtde")) + Corta({}, 3)
               + Corta(Item("nfipuveun"), 8, u'c') + u' ' + Corta(Item("prodes"), 63) + u' '
               + Corta(Item("nfigtcfopcod"), 6, u'd') + u' ' + Corta(Item("nfigtcst"), 7, u'd') + u' '
               + Figura(ItemUnitario(), 14, u'd', QStringLiteral("vun")) + Corta({}, 2) + Figura(FormataValor(ItemValor("nfivt")), 17, u'd', QStringLiteral("nfivt"))
               + Corta({}, 2) + Figura(FormataValor(ItemValor("nfialiqicms"), u"#00"), 5, u'd', QStringLiteral("nfialiqicms"));
    }

    // modo 1 prints the full footer with the information lines. Other values star out rows 66 to
    // 76 and print only the page text. The number and partner lines follow in both cases.
    void ImprimeRodape(int modo) override
    {
        const QString b(u' ');
        if (modo == 1) {
            // These widths sum to 144. They are passed with a one-blank separator to both rows of
            // totals.
            const std::initializer_list<int> larguras{23, 22, 37, 29, 33};
            ImprimeLinha(ValoresNota({"nfbcicms", "nfvicms", "nfbcicmssub", "nfvicmssub", "nfvp"}, larguras, b), 66);
            ImprimeLinha(ValoresNota({"nfvf", "nfvs", "nfvodesp", "nfvipi", "nfvc"}, larguras, b), 68);
            ImprimeLinha(Corta(Carga("pardes"), 54) + b + Corta(QString(FretePorConta), 4, u'd') + Corta({}, 17)
                             + Corta(PlacaVeiculo, 21, u'd') + Corta({}, 7) + letra(UFPlaca, 0) + letra(UFPlaca, 1) + b
                             + Corta(Documento(Carga("parcnpjcpf")), 36, u'c'),
                         72);
            const QString uf = Carga("munufsigla");
            ImprimeLinha(Corta(Carga("parrua") + b + Carga("parbai"), 54) + b + Corta(Carga("mundes"), 42, u'c')
                             + Corta({}, 7) + letra(uf, 0) + letra(uf, 1) + b + Corta(Carga("parierg"), 36, u'c'),
                         74);
            ImprimeLinha(Figura(FormataQuantidade(QtdeTotal, u"#,##0.00"), 11, u'c', QStringLiteral("Quantidade total")) + b + Corta(QStringLiteral("Diversas"), 23, u'c') + b
                             + Corta(QStringLiteral("Diversas"), 18, u'c') + Corta({}, 22)
                             + Figura(FormataValor(NotaValor("nfpesob")), 39, u'c', QStringLiteral("nfpesob")) + b
                             + Figura(FormataValor(NotaValor("nfpesol")), 36, u'c', QStringLiteral("nfpesol")),
                         76);
            ImprimeLinha(Corta(QStringLiteral("FOLHA:") + Zeros(Folha, 2) + u'/' + Zeros(TotalFolhas, 2)
                                   + QStringLiteral(" Fant:") + Parceiro("parfan"),
                               89),
                         79);
            // The order number comes from PedidoUltimoItem. Each code gets four places, against
            // six in layout 31.
            ImprimeLinha(Corta(QStringLiteral("Car:") + Zeros(NotaInteiro("nfpvcarcod"), 4) + QStringLiteral(" RCA:")
                                   + Zeros(CodigoVendedor, 4) + QStringLiteral(" MOT:")
                                   + Zeros(NotaInteiro("nfmotcod"), 4) + QStringLiteral(" Ped.:")
                                   + QString::number(PedidoUltimoItem()),
                               89));
            // A return invoice (nfdevnum above zero) prints its return text instead of the client
            // order and contact line.
            if (NotaInteiro("nfdevnum") > 0)
                ImprimeLinha(Corta(TextoDevolucao(), 89));
            else
                ImprimeLinha(Corta(QStringLiteral("Ped.Cli.:") + PedidoCliente + QStringLiteral(" Contato: ")
                                       + Parceiro("clicontato"),
                                   89));
        } else {
            // 150 stars on each of the five rows the full footer uses.
            for (const int linha : {66, 68, 72, 74, 76})
                ImprimeLinha(Replica(u'*', 150), linha);
            ImprimeLinha(Corta(TextoFolha(), 89), 79);
        }
        ImprimeLinha(QString::number(NotaInteiro("nfnum")), 85);
        ImprimeLinha(Corta({}, 35)
                         + Corta(TextoParceiro(), 85),
                     89);
    }
};

} // namespace layouts31e40

// The caller owns the returned page. Each call builds a fresh Layout31.
std::unique_ptr<PaginaNotaFiscal> PaginaLayout31()
{
    return std::make_unique<layouts31e40::Layout31>();
}

// Returns a new, caller-owned Layout40.
std::unique_ptr<PaginaNotaFiscal> PaginaLayout40()
{
    return std::make_unique<layouts31e40::Layout40>();
}

} // namespace kv
