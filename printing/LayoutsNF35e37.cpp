// Invoice layouts 35 (also code 36) and 37, both on an 88-line form with
// the carrier block from the invoice's carrier, or else its driver. Layout
// 35: condensed pica, one blank of margin, a paper advance of 5/216 inch
// heading every page (in the file too), up to six instalments three to a
// line, a "CFOP" heading over the items. Layout 37: condensed elite, six
// blanks of margin, the order's payment plan in the header, four
// instalments on one line, the vehicle's plate and its state, and one
// information line closing the last page.
#include "printing/LayoutNF37.h"

#include "core/Documentos.h"
#include "core/RotinasTexto.h"
#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "printing/TextoImpressao.h"

namespace kv {

// Order query that also fetches the payment plan's description (ppdes). It is read in
// LayoutNF37::PreparaNota. Since pp is an inner join, an order whose pvppcod has no matching pp
// row returns no row at all.
const char *const SqlPedidoPlanoNF =
    "select pvparcod,pardes,pvpedcli,pvcodrem,parcel,pvdlanc,pvppcod,ppdes from pv join par on pvcod = :0 and "
    "pvempparcod = :1 and pvparcod=parcod join pp on ppcod = pvppcod";

namespace layouts35e37 {

// Formats a date field as dd/MM/yyyy, e.g. a due date as "05/03/2024".
QString data(const TQuery &q, const char *campo)
{
    return q.FieldByName(QString::fromLatin1(campo))->AsDateTime().toString(QStringLiteral("dd/MM/yyyy"));
}

// Formats a decimal field through FormataValor, the same formatting as the invoice values.
QString valor(const TQuery &q, const char *campo)
{
    return FormataValor(q.FieldByName(QString::fromLatin1(campo))->AsDecimal());
}

// The receivable's number and the instalment's: "1234-1".
QString numero(const TQuery &q)
{
    // The receivable code gets four places through Zeros. The instalment code is appended as
    // stored, with no padding.
    return Zeros(q.FieldByName(QStringLiteral("cprpgcprcod"))->AsInteger(), 4) + u'-'
           + q.FieldByName(QStringLiteral("cprpgcod"))->AsString();
}

// Layout 35 builds on LayoutNFTexto directly and defines its own instalment cell, header, items
// and footer.
class Layout35 : public LayoutNFTexto
{
public:
    Layout35()
        : LayoutNFTexto({SqlParceiroContatoNF, SqlParcelasNF, SqlItensNF, SqlPedidoNF, 27, 1, 54, 119, 119,
                         QByteArray("\x1bJ\x05"), true, 0, false, true})
    {
    }

protected:
    // Tax messages of any partner, the observation first for 'DF' and 'AR'.
    void MontaMensagens() override { MontaMensagensComBranco(135); }

    // One instalment cell: " | " plus number (10), payment form (6), due date (11) and value (12),
    // 42 columns. Three side by side take 126.
    LinhaTexto Parcela() const override
    {
        const TQuery &p = *QueryParcelas;
        return QStringLiteral(" | ") + Corta(numero(p), 10)
               + Corta(p.FieldByName(QStringLiteral("fpgto"))->AsString(), 6)
               + Corta(data(p, "cprpgdvenc"), 11, u'd') + Corta(valor(p, "cprpgv"), 12, u'd');
    }

    // Header of every page, 135 columns wide at most.
    void ImprimeCabecalho() override
    {
        IniciaFolha();
        ImprimeLinha(Corta({}, 86) + MarcaSaida(14) + Figura(Zeros(NotaInteiro("nfnum"), 6), 35, u'd', QStringLiteral("nfnum")), 2);
        ImprimeLinha(Corta(Nota("opnfdes"), 45) + Corta(TextoCFOP, 10, u'c'), 9);
        ImprimeLinha(Corta(Parceiro("pardes") + QStringLiteral(" - ") + Parceiro("cliparcod"), 77)
                         + Corta(FormataCNPJCPF(Parceiro("parcnpjcpf")), 37, u'c')
                         + Corta(NotaData("nfdemi"), 21, u'd'),
                     13);
        ImprimeLinha(Corta(Parceiro("cliruaent"), 72) + Corta(Parceiro("clibaient"), 24, u'c')
                         + Corta(Parceiro("clicepent"), 18, u'c') + Corta(NotaData("nfdsai"), 21, u'd'),
                     16);
        ImprimeLinha(Corta(Parceiro("mundes"), 51) + Corta(Parceiro("clifoneent"), 20, u'c')
                         + Corta(Parceiro("munufsigla"), 6, u'c') + Corta(Parceiro("parierg"), 37, u'c'),
                     19);
        JuntaParcelas(3, 22, {});
        // "CFOP" is cut to 78 columns with the 'd' flag. It ends at column 78, where the item
        // line's CFOP field ends (13 + 61 + 4).
        ImprimeLinha(Corta(QStringLiteral("CFOP"), 78, u'd'), 25);
    }

    LinhaTexto LinhaItem() const override
    {
        // The item line is 13 + 61 + 4 + 7 + 6 + 10 + 15 + 16 + 4 = 136 columns. The product code
        // is formatted "#0000" inside 13 columns.
        return Figura(FormataValor(ItemValor("nfipprocod"), u"#0000"), 13, u'e', QStringLiteral("nfipprocod")) + Corta(Item("prodes"), 61)
               + Corta(Item("nfigtcfopcod"), 4, u'd') + Corta(Item("nfigtcst"), 7, u'c')
               + Corta(Item("nfipuveun"), 6, u'c') + Figura(FormataQuantidade(ItemValor("nfiqtde"), u"#000"), 10, u'd', QStringLiteral("nfiqtde"))
               + Figura(ItemUnitario(), 15, u'd', QStringLiteral("vun")) + Figura(FormataValor(ItemValor("nfivt")), 16, u'd', QStringLiteral("nfivt"))
               + Figura(FormataValor(ItemValor("nfialiqicms"), u"#00"), 4, u'd', QStringLiteral("nfialiqicms"));
    }

    // modo 1 prints totals, carrier, weights and the information lines. Other values star the
    // boxes and fill the information rows with stars. The partner line on 83 is printed either
    // way.
    void ImprimeRodape(int modo) override
    {
        if (modo == 1) {
            // The value boxes are 135 columns in all, shared by both rows of totals so their
            // figures line up.
            const std::initializer_list<int> larguras{23, 27, 29, 27, 29};
            ImprimeLinha(ValoresNota({"nfbcicms", "nfvicms", "nfbcicmssub", "nfvicmssub", "nfvp"}, larguras), 57);
            ImprimeLinha(ValoresNota({"nfvf", "nfvs", "nfvodesp", "nfvipi", "nfvc"}, larguras), 60);
            ImprimeLinha(Corta(Carga("pardes"), 60) + Corta(QString(FretePorConta), 16, u'd') + Corta({}, 23)
                             + Corta(Documento(Carga("parcnpjcpf")), 36, u'c'),
                         64);
            ImprimeLinha(Corta(Carga("parrua") + u' ' + Carga("parbai"), 68) + Corta(Carga("mundes"), 26, u'c')
                             + Corta(Carga("munufsigla"), 6, u'c') + Corta(Carga("parierg"), 35, u'c'),
                         67);
            ImprimeLinha(Figura(FormataQuantidade(QtdeTotal, u"#,##0.00"), 14, u'c', QStringLiteral("Quantidade total")) + Corta(QStringLiteral("Diversas"), 33, u'c')
                             + Corta(QStringLiteral("Diversas"), 21, u'c') + Corta({}, 19)
                             + Figura(FormataValor(NotaValor("nfpesob")), 25, u'c', QStringLiteral("nfpesob"))
                             + Figura(FormataValor(NotaValor("nfpesol")), 23, u'c', QStringLiteral("nfpesol")),
                         70);
            ImprimeLinha(Corta(TextoFolha(), 17)
                             + Corta(QStringLiteral("Car: ") + Zeros(NotaInteiro("nfpvcarcod"), 4), 17)
                             + Corta(QStringLiteral("RCA: ") + Zeros(CodigoVendedor, 4), 17)
                             + Corta(QStringLiteral("MOT: ") + Zeros(NotaInteiro("nfmotcod"), 4), 17),
                         73);
            ImprimeLinha(Corta(QStringLiteral("Ped.Tavrin: ") + QString::number(PedidoUltimoItem()), 20)
                         + Corta(QStringLiteral("Fantasia: ") + Parceiro("parfan"), 50));
            ImprimeLinha(Corta(QStringLiteral("Ped.Cli.: ") + PedidoCliente, 20)
                         + Corta(QStringLiteral("Contato: ") + Parceiro("clicontato"), 50));
            // The return text appears only when nfdevnum is above zero.
            if (NotaInteiro("nfdevnum") > 0)
                ImprimeLinha(Corta(TextoDevolucao(), 70));
        } else {
            // 134 stars cover each of the five footer rows.
            for (const int linha : {57, 60, 64, 67, 70})
                ImprimeLinha(Replica(u'*', 134), linha);
            ImprimeLinha(Corta(TextoFolha(), 53), 73);
            // Three starred lines stand in the rows the order, client-order and return lines take
            // on the last page.
            for (int i = 0; i < 3; ++i)
                ImprimeLinha(Replica(u'*', 70));
        }
        ImprimeLinha(Corta({}, 20)
                         + Corta(TextoParceiro(), 92)
                         + Figura(Zeros(NotaInteiro("nfnum"), 6), 22, u'd', QStringLiteral("nfnum")),
                     83);
    }
};

} // namespace layouts35e37

// Layout 37's own settings, also passed unchanged by Layout40.
LayoutNF37::LayoutNF37()
    : LayoutNF37({SqlParceiroContatoNF, SqlParcelasNF, SqlItensNF, SqlPedidoPlanoNF, 31, 1, 63, 136, 136, {}, false, 0,
                  false, true})
{
}

// Takes the settings by value and moves them into the base.
LayoutNF37::LayoutNF37(AjustesLayoutNF ajustes) : LayoutNFTexto(std::move(ajustes)) {}

// Runs the base preparation first, then reads the payment plan's description and the invoice's
// vehicle for the header and footer.
void LayoutNF37::PreparaNota()
{
    LayoutNFTexto::PreparaNota();
    DescricaoPlano = Pedido("ppdes");
    // QVariantList::value gives an invalid QVariant past the end. So with no matching vehicle row,
    // both plate and state print as empty strings.
    const QVariantList veiculo =
        RetornaValor(QStringLiteral("select veiplaca,veiufplaca from vei where veicod=:0"), NotaInteiro("nfveicod"))
            .toList();
    PlacaVeiculo = veiculo.value(0).toString();
    UFPlaca = veiculo.value(1).toString();
}

// Messages are laid out at 146 columns, the width of this layout's widest cut lines.
void LayoutNF37::MontaMensagens()
{
    MontaMensagensComBranco(146, true);
}

// For 3 stars this gives "*** Continua". Layout 31 overrides it to return nothing.
QString LayoutNF37::TextoContinua(int asteriscos) const
{
    return Replica(u'*', asteriscos) + QStringLiteral(" Continua");
}

// Unlike Layout35's fixed boxes, the fields are joined by single blanks, e.g. " |1234-1 <form>
// 05/03/2024 <value>". The caller then cuts the result to 30 columns.
QString LayoutNF37::ParcelaCompleta() const
{
    const TQuery &p = *QueryParcelas;
    return QStringLiteral(" |") + layouts35e37::numero(p) + u' ' + p.FieldByName(QStringLiteral("fpgto"))->AsString()
           + u' ' + layouts35e37::data(p, "cprpgdvenc") + u' ' + layouts35e37::valor(p, "cprpgv");
}

// Rewinds the instalment query and takes at most four rows, 30 columns each (120 in all). The
// query's cursor is left at its end or on the fifth row.
void LayoutNF37::ImprimeParcelasLinha(int linhaDestino, const QString &prefixo)
{
    QString linha;
    int k = 0;
    for (QueryParcelas->First(); !QueryParcelas->Eof() && k < 4; QueryParcelas->Next(), ++k)
        linha += Corta(ParcelaCompleta(), 30, u'd');
    // With no instalments, k stays 0 and no line is printed at all, not even the prefix.
    if (k > 0)
        ImprimeLinha(prefixo + linha, linhaDestino);
}

// Header of every page for layout 37.
void LayoutNF37::ImprimeCabecalho()
{
    IniciaFolha();
    ImprimeLinha(Corta({}, 77) + MarcaSaida(17), 5);
    ImprimeLinha(Corta({}, 99) + QStringLiteral("D   F"), 7);
    // The plan description is centred in 50 columns between the nature of operation and the CFOP,
    // 110 columns in all.
    ImprimeLinha(Corta(Nota("opnfdes"), 44) + u' ' + Corta(DescricaoPlano, 50, u'c') + u' '
                     + Corta(TextoCFOP, 14, u'c'),
                 12);
    ImprimeLinha(Corta(Parceiro("pardes") + QStringLiteral(" - ") + Parceiro("cliparcod"), 146), 16);
    // Street and district share one 146-column line, joined by ", ".
    ImprimeLinha(Corta(Parceiro("cliruaent") + QStringLiteral(", ") + Parceiro("clibaient"), 146), 18);
    ImprimeLinha(Corta(Parceiro("mundes"), 35) + u' ' + Corta(Parceiro("clifoneent"), 26, u'c') + u' '
                     + Corta(Parceiro("munufsigla"), 9, u'c') + u' ' + Corta(Parceiro("clibaient"), 21, u'c')
                     + QStringLiteral("  ") + Corta(Parceiro("clicepent"), 29, u'c') + QStringLiteral("  ")
                     + Corta(NotaData("nfdemi"), 21, u'd'),
                 21);
    ImprimeLinha(Corta(Parceiro("parierg"), 49, u'c') + u' ' + Corta(FormataCNPJCPF(Parceiro("parcnpjcpf")), 50, u'c'),
                 23);
    ImprimeParcelasLinha(26, {});
}

// The item line is 143 columns. The product code is formatted "#0000" and the ICMS rate "#00".
LinhaTexto LayoutNF37::LinhaItem() const
{
    return Figura(FormataValor(ItemValor("nfipprocod"), u"#0000"), 7, u'e', QStringLiteral("nfipprocod")) + QStringLiteral("  ") + Corta(Item("prodes"), 74)
           + u' ' + Corta(Item("nfigtcfopcod"), 6, u'd') + u' ' + Corta(Item("nfigtcst"), 5, u'd') + u' '
           + Corta(Item("nfipuveun"), 6, u'c') + u' ' + Figura(FormataQuantidade(ItemValor("nfiqtde"), u"#000"), 6, u'd', QStringLiteral("nfiqtde"))
           + QStringLiteral("  ") + Figura(ItemUnitario(), 9, u'd', QStringLiteral("vun")) + QStringLiteral("  ")
           + Figura(FormataValor(ItemValor("nfivt")), 13, u'd', QStringLiteral("nfivt")) + QStringLiteral("  ")
           + Figura(FormataValor(ItemValor("nfialiqicms"), u"#00"), 5, u'd', QStringLiteral("nfialiqicms"));
}

void LayoutNF37::ImprimeRodape(int modo)
{
    // The page count is built once, since only the full footer uses it inside the information
    // line.
    const QString folha = QStringLiteral("FOLHA:") + Zeros(Folha, 2) + u'/' + Zeros(TotalFolhas, 2);
    if (modo == 1) {
        // These widths sum to 144, with a one-blank separator, for both rows of totals.
        const std::initializer_list<int> larguras{28, 20, 38, 28, 30};
        const QString b(u' ');
        ImprimeLinha(ValoresNota({"nfbcicms", "nfvicms", "nfbcicmssub", "nfvicmssub", "nfvp"}, larguras, b), 66);
        ImprimeLinha(ValoresNota({"nfvf", "nfvs", "nfvodesp", "nfvipi", "nfvc"}, larguras, b), 68);
        ImprimeLinha(Corta(Carga("pardes"), 52) + b + Corta(QString(FretePorConta), 15, u'd') + Corta({}, 18)
                         + Corta(PlacaVeiculo, 22, u'd') + b + Corta(UFPlaca, 11, u'd') + b
                         + Corta(Documento(Carga("parcnpjcpf")), 28, u'c'),
                     72);
        ImprimeLinha(Corta(Carga("parrua") + b + Carga("parbai"), 52) + b + Corta(Carga("mundes"), 55, u'c') + b
                         + Corta(Carga("munufsigla"), 11, u'c') + b + Corta(Carga("parierg"), 28, u'c'),
                     74);
        ImprimeLinha(Figura(FormataQuantidade(QtdeTotal, u"#,##0.00"), 15, u'c', QStringLiteral("Quantidade total")) + b + Corta(QStringLiteral("Diversas"), 17, u'c') + b
                         + Corta(QStringLiteral("Diversas"), 17, u'c') + Corta({}, 39)
                         + Figura(FormataValor(NotaValor("nfpesob")), 29, u'c', QStringLiteral("nfpesob")) + b
                         + Figura(FormataValor(NotaValor("nfpesol")), 28, u'c', QStringLiteral("nfpesol")),
                     76);
        // Page, trade name, loading, salesperson, driver and order all run together on one line,
        // each separated only by its label.
        QString info = folha + QStringLiteral(" Fant:") + Parceiro("parfan") + QStringLiteral(" Car:")
                       + Zeros(NotaInteiro("nfpvcarcod"), 4) + QStringLiteral(" RCA:") + Zeros(CodigoVendedor, 4)
                       + QStringLiteral(" MOT:") + Zeros(NotaInteiro("nfmotcod"), 4) + QStringLiteral(" Ped.:")
                       + QString::number(PedidoUltimoItem());
        // A return invoice appends its return text, cut to 146. Otherwise the client order and
        // contact are appended and cut to 149.
        if (NotaInteiro("nfdevnum") > 0)
            ImprimeLinha(Corta(info + b + TextoDevolucao(), 146), 79);
        else
            ImprimeLinha(Corta(info + QStringLiteral(" Ped.Cli.:") + PedidoCliente + QStringLiteral(" Contato: ")
                                   + Parceiro("clicontato"),
                               149),
                         79);
    } else {
        // 146 stars on each of the five footer rows.
        for (const int linha : {66, 68, 72, 74, 76})
            ImprimeLinha(Replica(u'*', 146), linha);
        ImprimeLinha(Corta(TextoFolha(), 55), 79);
    }
    ImprimeLinha(Corta({}, 32) + QString::number(NotaInteiro("nfnum")), 86);
    ImprimeLinha(Corta({}, 32)
                     + Corta(TextoParceiro(), 86),
                 87);
}

// Returns a new, caller-owned Layout35.
std::unique_ptr<PaginaNotaFiscal> PaginaLayout35()
{
    return std::make_unique<layouts35e37::Layout35>();
}

// Returns a plain LayoutNF37 with its default settings.
std::unique_ptr<PaginaNotaFiscal> PaginaLayout37()
{
    return std::make_unique<LayoutNF37>();
}

} // namespace kv
