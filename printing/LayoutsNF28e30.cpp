// Invoice layouts 28 and 30. Layout 28: a short 68-line form in condensed
// print without a margin, no instalments but the order's payment plan and
// collection document, the customer's contact, and the company's S.I.F.
// text when a product of the invoice is marked for it. Layout 30: 12
// characters per inch with a margin of 18 blanks, the number in double
// width, two instalments a line, names, addresses and messages without
// accents, and every CFOP of an invoice that has several.
#include "printing/LayoutNFTexto.h"

#include "core/RotinasTexto.h"
#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "printing/TextoImpressao.h"

namespace kv {

namespace layouts28e30 {

// The description is the product segment's and its packaging's sub-segment;
// the total is the stored one; a product without a brand row is left out.
const char *const kItens28 =
    "select nfipprocod,proref,cast(segdes||' '||ssegdes as varchar(254)) as prodes,nfigtcst,nfipuveun,nfiqtde, "
    "(nfivt/nullif(nfiqtde,0)) as vun,nfivt,nfivv,nfivdesc,nfialiqicms,nfippcod,nfigtcfopcod,gtlegenda from nfi join "
    "pro on nfinfnum = :0 and nfinfserie = :1 and nfinfparcod = :2 and nfinfempparcod = :3 and nfipprocod = procod "
    "join seg on segcod=prosegcod join sseg on ssegcod = nfipuvessegcod join marcas on marcascod=promarcascod left "
    "join gt on nfigtcod=gtcod Order by prodes";

// The order with its payment plan and collection document.
const char *const kPedido28 =
    "select pvparcod,pardes,pvpedcli,pvcodrem,parcel,pvdlanc,ppdes,tctdoc from pv join par on pvcod = :0 and "
    "pvempparcod = :1 and pvparcod=parcod join tc on pvtccod=tccod join pp on pvppcod=ppcod";

// Used for every name, address and message that layout 30 prints without accents.
QString semAcentos(const QString &texto)
{
    return RemoveAcentos(texto, false, false);
}

// Layout 28 reads no instalments. Payment information comes from the order's plan and collection
// document instead.
class Layout28 : public LayoutNFTexto
{
public:
    // The instalment query is null, and no method of this class reads QueryParcelas.
    Layout28()
        : LayoutNFTexto({SqlParceiroContatoNF, nullptr, kItens28, kPedido28, 22, 1, 31, 105, 105, {}, false})
    {
    }

protected:
    void PreparaNota() override
    {
        // The base preparation runs first, so the invoice fields and the Pedido values are
        // available.
        LayoutNFTexto::PreparaNota();
        // Counts the invoice's items whose stock row for the invoice's company is marked estsif =
        // 'S'. ChaveNota supplies the four key parameters.
        const int marcados =
            RetornaValor(QStringLiteral("Select count(nfipprocod) from nfi join est on estsif='S' and "
                                        "nfipprocod=estprocod and nfinfempparcod=estempparcod where nfinfnum = :0 and "
                                        "nfinfserie = :1 and nfinfparcod = :2 and nfinfempparcod = :3"),
                         t->ChaveNota())
                .toInt();
        // The text is fetched only when at least one item is marked. Otherwise it is null and the
        // footer skips that line.
        m_textoSIF = marcados > 0 ? textoSIF(NotaInteiro("nfempparcod")) : QString();
        // kPedido28 joins tc and pp with inner joins, so an order without a plan or a collection
        // type returns no row.
        m_planoPagamento = Pedido("ppdes");
        m_documentoCobranca = Pedido("tctdoc");
    }

    // Tax messages for any partner; a first line holding one blank.
    void MontaMensagens() override
    {
        // The messages wrap at 136.
        MontaMensagensComBranco(136);
    }

    // This header prints no instalment rows. Its last row is 18.
    void ImprimeCabecalho() override
    {
        IniciaFolha();
        // The invoice number goes through Zeros at width 6 and is aligned right in the 38 columns
        // after the exit mark, on row 4.
        ImprimeLinha(Corta({}, 80) + MarcaSaida(14) + Figura(Zeros(NotaInteiro("nfnum"), 6), 38, u'd', QStringLiteral("nfnum")), 4);
        ImprimeLinha(Corta(Nota("opnfdes"), 41) + Corta(TextoCFOP, 9, u'c') + Corta(IESubstituto, 29, u'c'), 11);
        ImprimeLinha(Corta(Parceiro("pardes") + QStringLiteral(" - ") + Parceiro("cliparcod"), 79)
                         + Corta(Documento(Parceiro("parcnpjcpf")), 32, u'c') + Corta(NotaData("nfdemi"), 24, u'd'),
                     14);
        ImprimeLinha(Corta(Parceiro("cliruaent"), 61) + Corta(Parceiro("clibaient"), 32, u'c')
                         + Corta(Parceiro("clicepent"), 18, u'c') + Corta(NotaData("nfdsai"), 24, u'd'),
                     16);
        ImprimeLinha(Corta(Parceiro("mundes"), 42) + Corta(Parceiro("clifoneent"), 32, u'c')
                         + Corta(Parceiro("munufsigla"), 5, u'c') + Corta(Parceiro("parierg"), 32, u'c'),
                     18);
    }

    LinhaTexto LinhaItem() const override
    {
        // The line shows the product code instead of its reference. The description is kItens28's
        // segment and sub-segment text. The quantity is printed with three decimals.
        return Corta(Item("nfipprocod"), 12) + Corta(Item("prodes"), 62) + Corta(Item("nfigtcst"), 8, u'c')
               + Corta(Item("nfipuveun"), 7, u'c') + Figura(FormataQuantidade(ItemValor("nfiqtde"), u"#0.000"), 8, u'd', QStringLiteral("nfiqtde"))
               + Figura(ItemUnitario(), 14, u'd', QStringLiteral("vun")) + Figura(FormataValor(ItemValor("nfivt")), 19, u'd', QStringLiteral("nfivt"))
               + Figura(FormataValor(ItemValor("nfialiqicms"), u"#0.00"), 6, u'd', QStringLiteral("nfialiqicms"));
    }

    void ImprimeRodape(int modo) override
    {
        if (modo == 1) {
            // Both value rows share these widths, 24 + 25 + 26 + 26 + 34 = 135 columns, so their
            // figures line up.
            const std::initializer_list<int> larguras{24, 25, 26, 26, 34};
            ImprimeLinha(ValoresNota({"nfbcicms", "nfvicms", "nfbcicmssub", "nfvicmssub", "nfvp"}, larguras), 34);
            ImprimeLinha(ValoresNota({"nfvf", "nfvs", "nfvodesp", "nfvipi", "nfvc"}, larguras), 36);
            ImprimeLinha(Corta(Carga("pardes"), 60) + Corta(QString(FretePorConta), 14, u'd') + Corta({}, 22)
                             + Corta(Documento(Carga("parcnpjcpf")), 40, u'c'),
                         40);
            ImprimeLinha(Corta(Carga("parrua") + u' ' + Carga("parbai"), 60) + Corta(Carga("mundes"), 30, u'c')
                             + Corta(Carga("munufsigla"), 6, u'c') + Corta(Carga("parierg"), 40, u'c'),
                         42);
            ImprimeLinha(Figura(FormataQuantidade(QtdeTotal, u"#,##0.00"), 12, u'c', QStringLiteral("Quantidade total")) + Corta(QStringLiteral("Diversas"), 22, u'c')
                             + Corta(QStringLiteral("Diversas"), 26, u'c') + Corta({}, 22)
                             + Figura(FormataValor(NotaValor("nfpesob")), 31, u'c', QStringLiteral("nfpesob"))
                             + Figura(FormataValor(NotaValor("nfpesol")), 23, u'c', QStringLiteral("nfpesol")),
                         44);
            // The information column starts at the left margin, 56 wide, on row 47.
            ImprimeLinha(Corta(TextoFolha(), 56), 47);
            // mid(0, 4) keeps at most four customer lines, or fewer when there are fewer. This
            // leaves room for the plan, collection, S.I.F. and return lines.
            for (const QString &l : LinhasCliente().mid(0, 4))
                ImprimeLinha(Corta(l, 56));
            ImprimeLinha(Corta(QStringLiteral("F.Pgto: ") + m_planoPagamento, 56));
            ImprimeLinha(Corta(QStringLiteral("Cob: ") + m_documentoCobranca, 56));
            if (!m_textoSIF.isEmpty())
                ImprimeLinha(Corta(m_textoSIF, 56));
            // The return text is printed only when the invoice refers to a returned invoice number
            // above 0.
            if (NotaInteiro("nfdevnum") > 0)
                ImprimeLinha(Corta(TextoDevolucao(), 56));
        } else {
            // In any mode other than 1, asterisks fill the value and carrier rows. Eight starred
            // lines then fill the column.
            for (const int linha : {34, 36, 40, 42, 44})
                ImprimeLinha(Replica(u'*', 132), linha);
            ImprimeLinha(Corta(TextoFolha(), 53), 47);
            for (int i = 0; i < 8; ++i)
                ImprimeLinha(Replica(u'*', 56));
        }
        // The stub on row 61 puts the fantasy name and partner code after 29 blanks.
        ImprimeLinha(Corta({}, 29, u'd') + Corta(Parceiro("parfan") + QStringLiteral(" - ") + Parceiro("cliparcod"), 80),
                     61);
        // The zero-padded number is aligned right across 132 columns on row 62.
        ImprimeLinha(Figura(Zeros(NotaInteiro("nfnum"), 6), 132, u'd', QStringLiteral("nfnum")), 62);
    }

private:
    // The company's S.I.F. text, read once per company.
    QString textoSIF(int empresa)
    {
        // The cache lookup is by key, so an empty text is cached too and is not queried again for
        // that company.
        if (!m_sif.contains(empresa))
            m_sif.insert(empresa, RetornaValor(QStringLiteral("select confsif from conf where confempparcod=:0"), empresa)
                                      .toString());
        return m_sif.value(empresa);
    }

    QString m_textoSIF;
    QString m_planoPagamento;
    QString m_documentoCobranca;
    // Holds the S.I.F. text per company code for as long as the layout object lives.
    QHash<int, QString> m_sif;
};

// Layout 30 fills instalments through the base's JuntaParcelas and its own Parcela. Its
// information column shows the loading, the order, the CFOP list and the seller's data.
class Layout30 : public LayoutNFTexto
{
public:
    Layout30()
        : LayoutNFTexto({SqlParceiroNF, SqlParcelasNF, SqlItensNF, SqlPedidoNF, 26, 1, 53, 84, 73,
                         QByteArray("\x1bJ\x0c"), true})
    {
    }

protected:
    // The observation, a blank line and the company's message; no tax
    // messages.
    void MontaMensagens() override
    {
        // The observation, a one-blank line and the company's message are joined with CRLF, so the
        // wrapping starts each one on a new line.
        const QString texto =
            QStringList{Nota("nfobs"), QStringLiteral(" "), MensagemEmpresa()}.join(QStringLiteral("\r\n"));
        // Replaces the message list entirely, without accents, wrapped at 99.
        Mensagens = QuebraTexto(semAcentos(texto), 99, true, true);
    }

    void ImprimeCabecalho() override
    {
        IniciaFolha();
        // The number sits between two SO() calls on row 2.
        ImprimeLinha(SO() + Figura(Zeros(NotaInteiro("nfnum"), 6), 50, u'd', QStringLiteral("nfnum")) + SO(), 2);
        // Row 4 starts with SO() and ends with DC4() around the exit mark.
        ImprimeLinha(SO() + Corta({}, 32) + MarcaSaida(6) + DC4(), 4);
        ImprimeLinha(Corta(Nota("opnfdes"), 35) + Corta(TextoCFOP, 7, u'c') + Corta(IESubstituto, 20, u'c'), 10);
        ImprimeLinha(Corta(semAcentos(Parceiro("pardes") + QStringLiteral(" - ") + Parceiro("cliparcod")), 62)
                         + Corta(Documento(Parceiro("parcnpjcpf")), 23, u'c') + Corta(NotaData("nfdemi"), 14, u'd'),
                     13);
        ImprimeLinha(Corta(semAcentos(Parceiro("cliruaent")), 56) + Corta(semAcentos(Parceiro("clibaient")), 20, u'c')
                         + Corta(Parceiro("clicepent"), 9, u'd') + Corta({}, 14, u'd'),
                     15);
        ImprimeLinha(Corta(semAcentos(Parceiro("mundes")), 35) + Corta(Parceiro("clifoneent"), 22, u'c')
                         + Corta(Parceiro("munufsigla"), 5, u'c') + Corta(Parceiro("parierg"), 23, u'c')
                         + Corta({}, 14, u'd'),
                     17);
        // Instalments start on row 20, two per line, each one built by Parcela.
        JuntaParcelas(2, 20, QString());
    }

    LinhaTexto Parcela() const override
    {
        const TQuery &p = *QueryParcelas;
        // Each cell is 15 + 17 + 17 + 1 = 50 columns wide: the code through Zeros at width 3, the
        // due date, the value with a trailing blank, and one blank separator. Two cells make a
        // 100-column line.
        return Figura(Zeros(p.FieldByName(QStringLiteral("cprpgcod"))->AsInteger(), 3), 15, u'd', QStringLiteral("cprpgcod"))
               + Corta(p.FieldByName(QStringLiteral("cprpgdvenc"))->AsDateTime().toString(QStringLiteral("dd/MM/yyyy")),
                       17, u'd')
               + Figura(FormataValor(p.FieldByName(QStringLiteral("cprpgv"))->AsDecimal()) + u' ', 17, u'd', QStringLiteral("cprpgv"))
               + u' ';
    }

    // A line holding one blank after the items.
    void ImprimeItens() override
    {
        // The base prints every item before the blank line is added.
        LayoutNFTexto::ImprimeItens();
        ImprimeLinha(QStringLiteral(" "));
    }

    LinhaTexto LinhaItem() const override
    {
        // The product code goes through Zeros at width 8 and is aligned right in 9 columns.
        return Figura(Zeros(Item("nfipprocod").toLongLong(), 8), 9, u'd', QStringLiteral("nfipprocod")) + Corta(Item("prodes"), 53)
               + Corta(Item("nfigtcst"), 3, u'd') + Corta(Item("nfipuveun"), 4, u'd')
               + Figura(FormataQuantidade(ItemValor("nfiqtde"), u"#000"), 8, u'd', QStringLiteral("nfiqtde")) + Figura(ItemUnitario(), 9, u'd', QStringLiteral("vun"))
               + Figura(FormataValor(ItemValor("nfivt")), 9, u'd', QStringLiteral("nfivt"))
               + Figura(FormataValor(ItemValor("nfialiqicms"), u"#00"), 4, u'd', QStringLiteral("nfialiqicms"));
    }

    void ImprimeRodape(int modo) override
    {
        if (modo == 1) {
            // The shared widths sum to 98, so both value rows end at the same column.
            const std::initializer_list<int> larguras{19, 20, 20, 18, 21};
            ImprimeLinha(ValoresNota({"nfbcicms", "nfvicms", "nfbcicmssub", "nfvicmssub", "nfvp"}, larguras), 56);
            ImprimeLinha(ValoresNota({"nfvf", "nfvs", "nfvodesp", "nfvipi", "nfvc"}, larguras), 58);
            ImprimeLinha(Corta(semAcentos(Carga("pardes")), 51) + Corta(QString(FretePorConta), 10, u'd') + Corta({}, 17)
                             + Corta(Documento(Carga("parcnpjcpf")), 21, u'c'),
                         61);
            ImprimeLinha(Corta(semAcentos(Carga("parrua") + QStringLiteral(", ") + Carga("parbai")), 51)
                             + Corta(semAcentos(Carga("mundes")), 23, u'c') + Corta(Carga("munufsigla"), 4, u'c')
                             + Corta(Carga("parierg"), 21, u'c'),
                         63);
            ImprimeLinha(Figura(FormataQuantidade(QtdeTotal, u"#,##0"), 16, u'e', QStringLiteral("Quantidade total")) + Corta(QStringLiteral("Diversas"), 18, u'c')
                             + Corta(QStringLiteral("Diversas"), 12, u'c') + Corta({}, 19)
                             + Figura(FormataValor(NotaValor("nfpesob")), 17, u'c', QStringLiteral("nfpesob"))
                             + Figura(FormataValor(NotaValor("nfpesol")), 17, u'c', QStringLiteral("nfpesol")),
                         65);
            // With a loading the page counter reads " / ".
            const int carga = NotaInteiro("nfpvcarcod");
            // When the invoice has a loading, its code goes through Zeros at width 4. With no
            // loading, the label is printed with nothing after it.
            ImprimeLinha(QStringLiteral(" ") + Corta(TextoFolha(carga > 0 ? QStringLiteral(" / ") : QStringLiteral("/")), 18)
                             + Corta(QStringLiteral("No Carga: ") + (carga > 0 ? Zeros(carga, 4) : QString()), 25),
                         68);
            // The order code shown is the last item's, passed through Zeros at width 4, next to
            // the invoice's list of CFOPs.
            ImprimeLinha(Corta(QStringLiteral(" Pedido: ") + Zeros(PedidoUltimoItem(), 4), 18) + Corta(ListaCFOP, 25));
            ImprimeLinha(QStringLiteral(" Data Ped: ") + DataPedido);
            ImprimeLinha(Corta(semAcentos(QStringLiteral(" Fantasia: ") + Parceiro("parfan")), 39));
            ImprimeLinha(Corta(semAcentos(QStringLiteral(" Vendedor: ") + NomeVendedor), 39));
            ImprimeLinha(QStringLiteral(" Cel.: ") + CelularVendedor);
            ImprimeLinha(QStringLiteral(" Ped.Cli: ") + PedidoCliente);
            // The return text is printed only for an invoice that refers to a returned invoice
            // number above 0.
            if (NotaInteiro("nfdevnum") > 0)
                ImprimeLinha(u' ' + TextoDevolucao());
        } else {
            // In any mode other than 1, the value and carrier rows are filled with 99 asterisks.
            // Seven 39-wide starred lines replace the information column.
            for (const int linha : {56, 58, 61, 63, 65})
                ImprimeLinha(Replica(u'*', 99), linha);
            ImprimeLinha(Corta(TextoFolha(), 25), 68);
            for (int i = 0; i < 7; ++i)
                ImprimeLinha(Replica(u'*', 39));
        }
        // Row 81 closes every page with the partner's name, its code and the zero-padded number at
        // the right.
        ImprimeLinha(Corta({}, 14, u'd') + Corta(Parceiro("pardes") + QStringLiteral(" - ") + Parceiro("cliparcod"), 70)
                         + Figura(Zeros(NotaInteiro("nfnum"), 6), 8, u'd', QStringLiteral("nfnum")),
                     81);
    }
};

} // namespace layouts28e30

// The caller owns the new page object.
std::unique_ptr<PaginaNotaFiscal> PaginaLayout28()
{
    return std::make_unique<layouts28e30::Layout28>();
}

// The caller owns the new page object.
std::unique_ptr<PaginaNotaFiscal> PaginaLayout30()
{
    return std::make_unique<layouts28e30::Layout30>();
}

} // namespace kv
