// Invoice layouts 23 and 29: one 88-line form in condensed print without a
// margin. The invoice number in double width at the top and on the receipt
// stub (the SO that starts it goes to a port only), a reference line with
// the order, the delivery route, the seller and the payment plan, and an
// information column beside the carrier with the page counter, loading,
// fantasy name, customer order and contact. Layout 29 moves the lines and
// adds the first instalment's bank-slip data with the punctual-payment
// discount, the IPI of each item, the vehicle plate and who restocks the
// customer.
#include "printing/LayoutNFTexto.h"

#include "core/Documentos.h"
#include "core/RotinasNumero.h"
#include "core/RotinasTexto.h"
#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "printing/TextoImpressao.h"

namespace kv {

namespace layouts23e29 {

// The instalments with their collection type's description.
const char *const kParcelas =
    "Select cprpgcprcod,cprpgcod,cprpgdvenc,cprpgv,cast(case when tctdoc='CH' then 'CH/DH' else tctdoc end as "
    "varchar(5)) as fpgto,tcdes from cpr join cprpg on cprtipo='CRC' and cprdocnum = :0 and cprdocserie = :1 and "
    "cprparcod = :2 and cprempparcod = :3 and cprpgcprempparcod = cprempparcod and cprpgcprcod = cprcod and cprpgsta "
    "<> 'D' join tc on tccod = cprpgtccod order by cprpgcprcod,cprpgcod";

// The partner with the customer's contact and punctual-payment discount.
const char *const kParceiro29 =
    "Select cliparcod,pardes,parcnpjcpf,parierg,parfan,cliruaent,clibaient,clicepent,mundes,clifoneent,munufsigla,"
    "clicontricms,cliloccod,clicontato,clihoraent,sabado,cli_perc_desc_pontual_bol From par join (select cliparcod,"
    "cliruaent,clibaient,clicepent,mundes,clifoneent,munufsigla,clicontricms,cliloccod,clicontato,clihoraent,cast(case "
    "when clientsab='S' then 'SIM' else 'NAO' end as char(3)) as sabado,cli_perc_desc_pontual_bol from cli join mun on "
    "climuncodent=muncod union (select p.parcod,p.parrua,p.parbai,p.parcep,mundes,p.parfone,munufsigla,'S' as c,0 as "
    "l,cast(' ' as varchar(40)) as contato,cast(' ' as varchar(40)) as h,cast('NAO' as char(3)) as s,cast(0 as "
    "numeric(14,4)) as desc from par as p join mun on p.parmuncod=muncod join (select parcod from par except select "
    "cliparcod from cli) as p2 on p.parcod=p2.parcod)) as m on m.cliparcod=parcod where parcod = :0";

// The items with their IPI value.
const char *const kItens29 =
    "select nfipprocod, prodes, nfigtcst, nfipuveun, nfiqtde, (nfivt/nullif(nfiqtde,0)) as vun, "
    "nfivt, nfialiqicms, proref, nfippcod, nfigtcfopcod, gtlegenda, nfivipi from nfi "
    "join vw_produto on nfinfnum = :0 and nfinfserie = :1 and nfinfparcod = :2 and nfinfempparcod = :3 and nfipprocod "
    "= procod and ssegcod = nfipuvessegcod and estempparcod = nfinfempparcod left join gt on nfigtcod=gtcod Order by "
    "prodes";

// The order with its payment plan.
const char *const kPedido =
    "select pvparcod,pardes,pvpedcli,pvcodrem,parcel,pvdlanc,pvppcod from pv join par on pvcod = :0 and pvempparcod = "
    ":1 and pvparcod=parcod";

// Reads the named field of the query's current row as a date and formats it day/month/year with
// four-digit year. Layout 23 and layout 29 both use it for the first instalment's due date.
QString data(const TQuery &q, const char *campo)
{
    return q.FieldByName(QString::fromLatin1(campo))->AsDateTime().toString(QStringLiteral("dd/MM/yyyy"));
}

// Layout 29 derives from this class. It reuses the field values, the double-width line, the
// number, order code, CNPJ and stub helpers, and the footer's information column, and replaces the
// header, reference line, items and footer with its own positions.
class Layout23 : public LayoutNFTexto
{
public:
    // The public constructor gives the base its settings directly, so m_larguraMensagens keeps its
    // default of 136.
    Layout23() : LayoutNFTexto({SqlParceiroContatoNF, kParcelas, SqlItensNF, kPedido, 32, 2, 53, 119, 105, {}}) {}

protected:
    // Only subclasses pass their own settings and message width. Layout 29 passes 135.
    explicit Layout23(AjustesLayoutNF ajustes, int larguraMensagens)
        : LayoutNFTexto(std::move(ajustes)), m_larguraMensagens(larguraMensagens)
    {
    }

    // The base preparation runs first because the route, plan and phone lookups read Parceiro,
    // Pedido and Nota values, which that step makes available.
    void PreparaNota() override
    {
        LayoutNFTexto::PreparaNota();
        // The customer's location code selects the route. A missing row gives a null value that
        // toLongLong turns into 0 before it reaches Zeros with width 4.
        Rota = Zeros(RetornaValor(QStringLiteral("select locrotacod from loc where loccod=:0"), Parceiro("cliloccod").toInt())
                         .toLongLong(),
                     4);
        // The plan code is kept so its description can be looked up on the next line.
        // DescricaoPlano is printed on the reference line.
        PlanoPedido = Pedido("pvppcod").toInt();
        DescricaoPlano = RetornaValor(QStringLiteral("select ppdes from pp where ppcod=:0;"), PlanoPedido).toString();
        // The company's phone is the one of the first invoice's company.
        if (TelefoneEmpresa.isNull())
            TelefoneEmpresa =
                RetornaValor(QStringLiteral("Select parfone from par where parcod = :0"), NotaInteiro("nfempparcod"))
                    .toString();
    }

    // Tax messages for any partner, wrapped, a blank line first.
    void MontaMensagens() override
    {
        // Layout 23 passes 136 here and layout 29 passes 135, because each printed form has a
        // different message width.
        MontaMensagensComBranco(m_larguraMensagens);
    }

    // A line printed in double width: to a port the SO that starts it
    // follows the blank lines, before the text; the file gets the text only.
    void LinhaLarga(const LinhaTexto &texto, int linha)
    {
        // A file gets no control byte. Only a port receives the SO before the text.
        if (!t->ParaArquivo()) {
            // The counter is advanced to the line just before the target, printing blanks. The SO
            // then lands directly ahead of the text, not ahead of the padding. If the counter is
            // already at or past linha - 1, no blank is printed.
            for (; t->Contador < linha - 1; ++t->Contador)
                t->ImprimeLinha(QStringLiteral(" "));
            t->Escreve(QByteArray("\x0e"));
        }
        // The double-width text goes through the normal positioned print, which places it on
        // linha.
        ImprimeLinha(texto, linha);
    }

    // The invoice number goes through Zeros at width 6 and is aligned right in the given width.
    // The header and the stub both print it at width 67.
    LinhaTexto NumeroNota(int largura) const { return Figura(Zeros(NotaInteiro("nfnum"), 6), largura, u'd', QStringLiteral("nfnum")); }
    // Layout 29 uses this for its reference lines. Layout 23 builds the same code inline at width
    // 22.
    LinhaTexto Pedido4() const { return Figura(Zeros(Item("nfippcod").toLongLong(), 4), 21, u'c', QStringLiteral("nfippcod")); }
    QString CNPJParceiro(int largura) const { return Corta(FormataCNPJCPF(Parceiro("parcnpjcpf")), largura, u'c'); }
    QString CNPJCarga(int largura) const { return Corta(FormataCNPJCPF(Carga("parcnpjcpf")), largura, u'c'); }
    // The receipt stub line: 29 blanks, then the fantasy name and partner code joined by " - ",
    // cut to 80.
    QString Stub() const
    {
        return Corta({}, 29) + Corta(Parceiro("parfan") + QStringLiteral(" - ") + Parceiro("cliparcod"), 80);
    }
    // Builds one line of the information column: recuo blanks followed by the text cut to largura.
    // Layout 23 uses an indent of 60 and a width of 53; layout 29 uses 58 and 60.
    QString Informacao(int recuo, const QString &texto, int largura) const
    {
        return Corta({}, recuo) + Corta(texto, largura);
    }

    // The rows are given in increasing order (2, 4, 10, 13, 17, 20, 23), and ImprimeParcelas
    // follows at 27. The printed position only moves forward.
    void ImprimeCabecalho() override
    {
        IniciaFolha();
        // The number is printed in double width on row 2, through LinhaLarga, so that a port
        // receives the SO.
        LinhaLarga(NumeroNota(67), 2);
        ImprimeLinha(Corta({}, 89) + MarcaSaida(11), 4);
        ImprimeLinha(Corta({}, 38) + Preenche(QStringLiteral("Tel. ") + TelefoneEmpresa, 49), 10);
        ImprimeLinha(u' ' + Corta(Nota("opnfdes"), 71) + Corta(TextoCFOP, 18, u'c'), 13);
        ImprimeLinha(u' ' + Corta(Parceiro("pardes"), 65) + Corta(Parceiro("cliparcod"), 23, u'c') + CNPJParceiro(34)
                         + Corta(NotaData("nfdemi"), 13, u'd'),
                     17);
        ImprimeLinha(u' ' + Corta(Parceiro("cliruaent"), 65) + Corta(Parceiro("clibaient"), 33, u'c')
                         + Corta(Parceiro("clicepent"), 24, u'c') + Corta(NotaData("nfdsai"), 13, u'd'),
                     20);
        ImprimeLinha(u' ' + Corta(Parceiro("mundes"), 44) + Corta(Parceiro("clifoneent"), 33, u'c')
                         + Corta(Parceiro("munufsigla"), 12, u'c') + Corta(Parceiro("parierg"), 33, u'c')
                         + Corta(t->Hora(), 13, u'd'),
                     23);
        // The reference line goes last because it sits below every header row.
        ImprimeParcelas();
    }

    // The reference line, with the first instalment's collection type and
    // due date when there is one.
    virtual void ImprimeParcelas()
    {
        // Order, route, seller and plan each take 22 centred columns with one blank between them.
        LinhaTexto linha = Figura(Zeros(Item("nfippcod").toLongLong(), 4), 22, u'c', QStringLiteral("nfippcod")) + u' ' + Corta(Rota, 22, u'c') + u' '
                        + Figura(Zeros(CodigoVendedor, 4), 22, u'c', QStringLiteral("Vendedor")) + u' ' + Corta(DescricaoPlano, 22, u'c');
        // First() moves to the lowest receivable and instalment, given kParcelas' ordering. This
        // must happen before any field is read, because earlier use may have moved the cursor.
        QueryParcelas->First();
        // With no instalment, the line stops after the plan and has no collection type or date.
        if (!QueryParcelas->IsEmpty())
            linha += u' ' + Corta(QueryParcelas->FieldByName(QStringLiteral("tcdes"))->AsString(), 22, u'c') + u' '
                     + Corta(data(*QueryParcelas, "cprpgdvenc"), 13, u'd');
        ImprimeLinha(linha, 27);
    }

    // The three blank cells of widths 3, 11 and 11 keep columns free on the printed form. The
    // quantity uses the #000 format and the ICMS rate uses #00.
    LinhaTexto LinhaItem() const override
    {
        return u' ' + Corta(Item("proref"), 10) + Corta(Item("prodes"), 42) + Corta({}, 3, u'c')
               + Corta(Item("nfigtcst"), 5, u'c') + Corta(Item("nfipuveun"), 5, u'c')
               + Figura(FormataQuantidade(ItemValor("nfiqtde"), u"#000"), 8, u'd', QStringLiteral("nfiqtde")) + Figura(ItemUnitario(), 11, u'd', QStringLiteral("vun"))
               + Corta({}, 11, u'd') + Corta({}, 11, u'd') + Figura(FormataValor(ItemValor("nfivt")), 16, u'd', QStringLiteral("nfivt"))
               + Figura(FormataValor(ItemValor("nfialiqicms"), u"#00"), 4, u'd', QStringLiteral("nfialiqicms"));
    }

    void ImprimeRodape(int modo) override
    {
        // Mode 1 prints the totals, carrier, quantities and information column. Any other mode
        // prints asterisks on the same rows, so those boxes carry no values.
        if (modo == 1) {
            // Both value rows share the column widths 31, 33, 42 and 29, so each figure sits under
            // the one above it.
            ImprimeLinha(ValoresNota({"nfbcicms", "nfvicms", "nfvipi", "nfvp"}, {31, 33, 42, 29}), 57);
            ImprimeLinha(ValoresNota({"nfvf", "nfvs", "nfvodesp", "nfvc"}, {31, 33, 42, 29}), 60);
            ImprimeLinha(Corta(Carga("pardes"), 64) + Corta(QString(FretePorConta), 12, u'd') + Corta({}, 25)
                             + Corta({}, 8) + CNPJCarga(28),
                         64);
            ImprimeLinha(Corta(Carga("parrua") + u' ' + Carga("parbai"), 64) + Corta(Carga("mundes"), 39, u'c')
                             + Corta(Carga("munufsigla"), 5, u'c') + Corta(Carga("parierg"), 39, u'c'),
                         66);
            ImprimeLinha(Figura(FormataQuantidade(QtdeTotal, u"#,##0.00"), 18, u'c', QStringLiteral("Quantidade total")) + Corta(QStringLiteral("Diversas"), 21, u'c')
                             + Corta(QStringLiteral("Diversas"), 25, u'c') + Corta({}, 22)
                             + Figura(FormataValor(NotaValor("nfpesob")), 29, u'c', QStringLiteral("nfpesob"))
                             + Figura(FormataValor(NotaValor("nfpesol")), 11, u'c', QStringLiteral("nfpesol")),
                         68);
            // The page counter opens the information column on row 71. The customer lines that
            // follow take the next rows in turn, with no fixed position.
            ImprimeLinha(Informacao(60, TextoFolha(), 53), 71);
            for (const QString &l : LinhasCliente())
                ImprimeLinha(Informacao(60, l, 53));
        } else {
            for (const int linha : {57, 60, 64, 66, 68})
                ImprimeLinha(Replica(u'*', 134), linha);
            ImprimeLinha(Informacao(60, TextoFolha(), 53), 71);
            // Three starred lines fill the column in place of the customer lines.
            for (int i = 0; i < 3; ++i)
                ImprimeLinha(Corta({}, 60) + Replica(u'*', 53));
        }
        // The stub and the double-width number close the page on rows 80 and 82, in both modes.
        ImprimeLinha(Stub(), 80);
        LinhaLarga(NumeroNota(67), 82);
    }

    // These fields are protected so layout 29's reference line can read them. PreparaNota fills
    // each one on every invoice, except TelefoneEmpresa.
    int PlanoPedido = 0;
    QString DescricaoPlano;
    QString Rota;
    QString TelefoneEmpresa;

private:
    // Only the protected constructor changes this value.
    int m_larguraMensagens = 136;
};

// Layout 29 keeps Layout23's preparation and adds the vehicle plate and the restocking party.
// Every printing step is replaced.
class Layout29 : public Layout23
{
public:
    // kParceiro29 supplies cli_perc_desc_pontual_bol for the punctual-payment discount, and
    // kItens29 supplies nfivipi for the item lines. Messages wrap at 135.
    Layout29() : Layout23({kParceiro29, kParcelas, kItens29, kPedido, 35, 1, 53, 119, 105, {}, false, 34}, 135) {}

protected:
    void PreparaNota() override
    {
        // Layout 23's preparation runs first, which sets the route, plan and phone.
        Layout23::PreparaNota();
        // The plate query returns its two columns as a list.
        const QVariantList placa =
            RetornaValor(QStringLiteral("select veiplaca,veiufplaca from vei where veicod=:0"), NotaInteiro("nfveicod"))
                .toList();
        // QList::value yields an invalid variant for a missing index. An invoice without a vehicle
        // row therefore gets blank plate and UF strings instead of failing.
        PlacaVeiculo = placa.value(0).toString();
        UFPlaca = placa.value(1).toString();
        // Computed once per invoice and printed as the last line of the information column.
        Abastecimento = ResponsavelAbastecimento();
    }

    QString ResponsavelAbastecimento() const
    {
        const QString rotulo = QStringLiteral("Resp. Abast.: ");
        const int parceiro = NotaInteiro("nfparcod");
        // A customer without a value converts to 0 and reads CLIENTE. Any code other than 0 or 1
        // names the staff partner.
        switch (RetornaValor(QStringLiteral("select clirespabas from cli where cliparcod = :0"), parceiro).toInt()) {
        case 0:
            return rotulo + QStringLiteral("CLIENTE");
        case 1:
            return rotulo + QStringLiteral("ENTREGADOR");
        default: {
            // The partner's code and name come from cli joined to par. When the join finds
            // nothing, the list is empty and the text reads "Resp. Abast.: 0 - ".
            const QVariantList f = RetornaValor(QStringLiteral("select clirespabasfunparcod,pardes from cli join par on "
                                                               "parcod = clirespabasfunparcod and cliparcod =:0"),
                                                parceiro)
                                       .toList();
            return rotulo + QString::number(f.value(0).toLongLong()) + QStringLiteral(" - ") + f.value(1).toString();
        }
        }
    }

    // This header has no leading blank. The number is printed in double width on row 1, and
    // ImprimeParcelas continues from row 26.
    void ImprimeCabecalho() override
    {
        IniciaFolha();
        LinhaLarga(NumeroNota(67), 1);
        ImprimeLinha(Corta({}, 88) + MarcaSaida(13), 4);
        ImprimeLinha(Corta(Nota("opnfdes"), 68) + Corta(TextoCFOP, 19, u'c'), 14);
        ImprimeLinha(Corta(Parceiro("pardes"), 63) + Corta(Parceiro("cliparcod"), 23, u'c') + CNPJParceiro(34)
                         + Corta(NotaData("nfdemi"), 16, u'd'),
                     18);
        ImprimeLinha(Corta(Parceiro("cliruaent"), 63) + Corta(Parceiro("clibaient"), 32, u'c')
                         + Corta(Parceiro("clicepent"), 25, u'c') + Corta(NotaData("nfdsai"), 16, u'd'),
                     20);
        ImprimeLinha(Corta(Parceiro("mundes"), 42) + Corta(Parceiro("clifoneent"), 33, u'c')
                         + Corta(Parceiro("munufsigla"), 11, u'c') + Corta(Parceiro("parierg"), 34, u'c')
                         + Corta(t->Hora(), 16, u'd'),
                     23);
        // Prints rows 26, 27 and 30 when there is an instalment, and only row 30 when there is
        // none.
        ImprimeParcelas();
    }

    // The first instalment's bank slip (discount for punctual payment,
    // value, due date, receivable), then the reference line.
    void ImprimeParcelas() override
    {
        // Moves to the lowest instalment before IsEmpty and before any field is read.
        QueryParcelas->First();
        const LinhaTexto pedido = Pedido4();
        const LinhaTexto vendedor = Figura(Zeros(CodigoVendedor, 4), 30, u'c', QStringLiteral("Vendedor"));
        // With no instalment, the slip rows 26 and 27 are skipped. The route is widened to 29
        // columns and a blank comes before the seller.
        if (QueryParcelas->IsEmpty()) {
            ImprimeLinha(pedido + Corta(Rota, 29, u'c') + u' ' + vendedor, 30);
            return;
        }
        const TQuery &p = *QueryParcelas;
        const Decimal valor = p.FieldByName(QStringLiteral("cprpgv"))->AsDecimal();
        const QString vencimento = data(p, "cprpgdvenc");
        // The discount is the customer's percentage applied to the first instalment's value. For
        // example, 2 on 150.00 gives 0.02 × 150 = 3.00.
        const double desconto =
            QueryParceiro->FieldByName(QStringLiteral("cli_perc_desc_pontual_bol"))->AsFloat() / 100 * valor.toDouble();
        // A zero or negative discount is printed as zero. The amount is aligned right in 111
        // columns, and the due date is printed after 14 blanks.
        ImprimeLinha(Corta(QStringLiteral("R$ ") + FormataValor(Decimal::fromDouble(desconto > 0 ? desconto : 0)), 111,
                           u'd')
                         + Corta({}, 14) + Corta(vencimento, 12, u'd'),
                     26);
        // The invoice number is printed unpadded here, unlike the header. The receivable code goes
        // through Zeros at width 4.
        ImprimeLinha(Figura(QString::number(NotaInteiro("nfnum")), 21, u'c', QStringLiteral("nfnum")) + Figura(FormataValor(valor), 28, u'c', QStringLiteral("cprpgv"))
                         + Figura(Zeros(p.FieldByName(QStringLiteral("cprpgcprcod"))->AsInteger(), 4), 20, u'c', QStringLiteral("cprpgcprcod"))
                         + Corta(vencimento, 17, u'd'),
                     27);
        // The order, route, seller, plan and collection type fill row 30, with widths 21, 28, 30,
        // 29 and 28.
        ImprimeLinha(pedido + Corta(Rota, 28, u'c') + vendedor + Corta(DescricaoPlano, 29, u'c')
                         + Corta(p.FieldByName(QStringLiteral("tcdes"))->AsString(), 28, u'c'),
                     30);
    }

    // The unit value from the item's total (none for a quantity of 0); the
    // IPI rate and value only for an item with IPI, the rate blank when the
    // item's total is 0.
    LinhaTexto LinhaItem() const override
    {
        // The item's total and IPI value are read once because the rate below needs both.
        const Decimal total = ItemValor("nfivt");
        const Decimal ipi = ItemValor("nfivipi");
        QString taxa;
        QString valorIPI;
        // Only a positive IPI fills the value. With zero IPI, both cells stay blank.
        if (ipi > Decimal()) {
            valorIPI = FormataValor(ipi);
            // A zero total would make the division invalid, so the rate stays blank in that case.
            // An IPI of 12.50 on a total of 250.00 gives 12.50 × 100 / 250 = 5, which is passed to
            // Zeros at width 2 and printed with a percent sign.
            if (total != Decimal())
                taxa = Zeros(ParteInteira(ipi * Decimal(100) / total), 2) + u'%';
        }
        return Corta(Item("proref"), 10) + Corta(Item("prodes"), 45) + Corta({}, 4, u'c')
               + Corta(Item("nfigtcst"), 6, u'c') + Corta(Item("nfipuveun"), 4, u'c')
               + Figura(FormataQuantidade(ItemValor("nfiqtde"), u"#0000"), 8, u'd', QStringLiteral("nfiqtde"))
               + Figura(ItemUnitario(), 12, u'd', QStringLiteral("vun"))
               + Figura(FormataValor(total), 33, u'd', QStringLiteral("nfivt"))
               + Figura(FormataValor(ItemValor("nfialiqicms"), u"#00") + u'%', 5, u'd', QStringLiteral("nfialiqicms"))
               + Figura(taxa, 4, u'd', QStringLiteral("Alíquota do IPI"))
               + Figura(valorIPI, 6, u'd', QStringLiteral("nfivipi"));
    }

    // This follows the same row plan as layout 23. The carrier row carries the vehicle's plate and
    // UF, and the column ends with the restocking party.
    void ImprimeRodape(int modo) override
    {
        if (modo == 1) {
            // Both value rows use the widths 30, 35 and 41. The first row adds a fourth column of
            // 30.
            ImprimeLinha(ValoresNota({"nfbcicms", "nfvicms", "nfvipi", "nfvp"}, {30, 35, 41, 30}), 57);
            // The total in double width, in the file too.
            ImprimeLinha(ValoresNota({"nfvf", "nfvs", "nfvodesp"}, {30, 35, 41}) + SO()
                             + Figura(FormataValor(NotaValor("nfvc")), 14, u'd', QStringLiteral("nfvc")),
                         60);
            // The plate and its UF take the 26 and 5 columns that layout 23 leaves blank.
            ImprimeLinha(Corta(Carga("pardes"), 61) + Corta(QString(FretePorConta), 14, u'd')
                             + Corta(PlacaVeiculo, 26, u'c') + Corta(UFPlaca, 5, u'c') + CNPJCarga(30),
                         64);
            ImprimeLinha(Corta(Carga("parrua") + u' ' + Carga("parbai"), 61) + Corta(Carga("mundes"), 40, u'c')
                             + Corta(Carga("munufsigla"), 5, u'c') + Corta(Carga("parierg"), 30, u'c'),
                         67);
            ImprimeLinha(Figura(FormataQuantidade(QtdeTotal, u"#,##0.00"), 12, u'c', QStringLiteral("Quantidade total")) + Corta(QStringLiteral("Diversas"), 22, u'c')
                             + Corta(QStringLiteral("Diversas"), 27, u'c') + Corta({}, 22)
                             + Figura(FormataValor(NotaValor("nfpesob")), 30, u'c', QStringLiteral("nfpesob"))
                             + Figura(FormataValor(NotaValor("nfpesol")), 22, u'c', QStringLiteral("nfpesol")),
                         69);
            // The information column starts at column 58 and is 60 wide, from row 72.
            ImprimeLinha(Informacao(58, TextoFolha(), 60), 72);
            for (const QString &l : LinhasCliente())
                ImprimeLinha(Informacao(58, l, 60));
            ImprimeLinha(Informacao(58, Abastecimento, 60));
        } else {
            // The starred rows match the value rows, except that 58 and 70 replace 57 and 69.
            for (const int linha : {58, 60, 64, 67, 70})
                ImprimeLinha(Replica(u'*', 134), linha);
            ImprimeLinha(Informacao(58, TextoFolha(), 60), 72);
            // Five starred lines fill the column in place of the customer and restocking lines.
            for (int i = 0; i < 5; ++i)
                ImprimeLinha(Corta({}, 58) + Replica(u'*', 60));
        }
        // The stub is on row 81 and the double-width number on row 83.
        ImprimeLinha(Stub(), 81);
        LinhaLarga(NumeroNota(67), 83);
    }

private:
    // Set by PreparaNota for each invoice and read by the footer's carrier row.
    QString PlacaVeiculo;
    QString UFPlaca;
    QString Abastecimento;
};

} // namespace layouts23e29

// The caller owns the new page object.
std::unique_ptr<PaginaNotaFiscal> PaginaLayout23()
{
    return std::make_unique<layouts23e29::Layout23>();
}

// The caller owns the new page object.
std::unique_ptr<PaginaNotaFiscal> PaginaLayout29()
{
    return std::make_unique<layouts23e29::Layout29>();
}

} // namespace kv
