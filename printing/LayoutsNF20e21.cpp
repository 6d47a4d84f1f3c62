// Invoice layouts 20 and 21: one 88-line form in condensed print with a
// margin of three blanks, the number box at the top right, items from line
// 33, totals and carrier from line 56 and the receipt stub on line 84.
// Layout 20 prints to a printer port only; layout 21 may write the file too,
// prints the exit date and time for every operation, and prints an
// invoice's basic basket as one priced line followed by its component
// products without prices.
#include "printing/LayoutNFTexto.h"

#include "core/RotinasTexto.h"
#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "printing/TextoImpressao.h"

namespace kv {

namespace layouts20e21 {

// The items of layout 21, with the basket of the order item each came from
// (the first order item of the product and packaging: an order may hold
// the same one twice).
const char *const kItensCesta =
    "select nfipprocod, prodes, nfigtcst, nfipuveun, nfiqtde, (nfivt/nullif(nfiqtde,0)) as vun, "
    "nfivt, nfialiqicms, proref, nfippcod, nfigtcfopcod, gtlegenda, (select pvi_cesta_id "
    "from pvi where pvipvcod=nfippcod and pvipvempparcod=nfinfempparcod and pviprocod=nfipprocod and "
    "pviuvessegcod=nfipuvessegcod order by pviseq limit 1) as cesta from nfi join vw_produto on nfinfnum = :0 and "
    "nfinfserie = :1 and nfinfparcod = :2 and nfinfempparcod = :3 and nfipprocod = procod and ssegcod = "
    "nfipuvessegcod and estempparcod = nfinfempparcod left join gt on nfigtcod=gtcod Order by prodes";

constexpr int kAsteriscosItem = 119;

AjustesLayoutNF ajustes(bool layout21)
{
    return {SqlParceiroNF,
            SqlParcelasNF,
            layout21 ? kItensCesta : SqlItensNF,
            SqlPedidoNF,
            33,
            2,
            73,
            kAsteriscosItem,
            105,
            QByteArray("\x1bJ\x01", 3),
            false,
            0,
            false,
            false,
            56};
}

class Layout20 : public LayoutNFTexto
{
public:
    explicit Layout20(bool layout21 = false) : LayoutNFTexto(ajustes(layout21)), m_layout21(layout21) {}

protected:
    void ImprimeCabecalho() override
    {
        IniciaFolha();
        // The number box: 85 blanks, the exit or entry mark in 13 columns, then the six-digit
        // number right-aligned in 33, so the line's text runs to column 131; Figura labels the
        // number so that an overflow is reported under "nfnum".
        ImprimeLinha(Corta({}, 85) + MarcaSaida(13) + Figura(Zeros(NotaInteiro("nfnum"), 6), 33, u'd', QStringLiteral("nfnum")), 7);
        ImprimeLinha(Corta(Nota("opnfdes"), 47) + Corta(TextoCFOP, 6, u'c') + Corta(IESubstituto, 30, u'c'), 13);
        ImprimeLinha(Corta(Parceiro("pardes") + QStringLiteral(" - ") + Parceiro("cliparcod"), 85)
                         + Corta(Documento(Parceiro("parcnpjcpf")), 20, u'c') + Corta(NotaData("nfdemi"), 23, u'd'),
                     17);
        // Layout 20 leaves the exit date and time out for operation 214.
        const bool saida = m_layout21 || NotaInteiro("nfopnfcod") != 214;
        // With the exit date, the address line takes 62 + 30 + 20 + 16 = 128 columns; without it,
        // the line stops after the postal code at 112.
        ImprimeLinha(Corta(Parceiro("cliruaent"), 62) + Corta(Parceiro("clibaient"), 30, u'c')
                         + Corta(Parceiro("clicepent"), 20, u'c')
                         + (saida ? Corta(NotaData("nfdsai"), 16, u'd') : QString()),
                     20);
        ImprimeLinha(Corta(Parceiro("mundes"), 50) + Corta(Parceiro("clifoneent"), 25, u'c')
                         + Corta(Parceiro("munufsigla"), 12, u'c') + Corta(Parceiro("parierg"), 26, u'c')
                         + (saida ? Corta(t->Hora(), 16, u'd') : QString()),
                     23);
        JuntaParcelas(3, 26, Corta({}, 15));
    }

    LinhaTexto Parcela() const override
    {
        const TQuery &p = *QueryParcelas;
        // Each instalment takes 9 + 14 + 18 = 41 columns: its code, the due date joined by '-' to
        // the payment form (cut to 14, centred), and the value with one trailing blank. Only the
        // value is a figure.
        return Corta(p.FieldByName(QStringLiteral("cprpgcod"))->AsString(), 9)
               + Corta(p.FieldByName(QStringLiteral("cprpgdvenc"))->AsDateTime().toString(QStringLiteral("dd/MM/yyyy"))
                           + u'-' + p.FieldByName(QStringLiteral("fpgto"))->AsString(),
                       14, u'c')
               + Figura(FormataValor(p.FieldByName(QStringLiteral("cprpgv"))->AsDecimal()) + u' ', 18, u'c', QStringLiteral("cprpgv"));
    }

    LinhaTexto LinhaItem() const override
    {
        // The item columns add up to 8 + 61 + 7 + 9 + 4 + 10 + 14 + 16 + 5 = 134, the whole form
        // width. The last figure, the ICMS rate, ends exactly at LarguraFolha.
        return Corta(Item("nfipprocod"), 8) + Corta(Item("prodes"), 61) + Corta(Item("nfigtcfopcod"), 7, u'c')
               + Corta(Item("nfigtcst"), 9, u'c') + Corta(Item("nfipuveun"), 4)
               + Figura(FormataQuantidade(ItemValor("nfiqtde"), u"#000"), 10, u'd', QStringLiteral("nfiqtde")) + Figura(ItemUnitario(), 14, u'd', QStringLiteral("vun"))
               + Figura(FormataValor(ItemValor("nfivt")), 16, u'd', QStringLiteral("nfivt"))
               + Figura(FormataValor(ItemValor("nfialiqicms"), u"#00"), 5, u'd', QStringLiteral("nfialiqicms"));
    }

    void ImprimeRodape(int modo) override
    {
        ImprimeLinha(Corta(TextoFolha(), 25), 56);
        if (modo == 1) {
            // Last page only: five amounts from the invoice row, in widths 23, 23, 23, 23 and 25
            // (117 columns).
            ImprimeLinha(ValoresNota({"nfbcicms", "nfvicms", "nfbcicmssub", "nfvicmssub", "nfvp"}, {23, 23, 23, 23, 25}),
                         60);
            ImprimeLinha(ValoresNota({"nfvf", "nfvs", "nfvodesp", "nfvipi", "nfvc"}, {23, 23, 23, 23, 25}), 63);
            // The carrier block comes from the loading's partner, since transportador is false
            // here. Without a loading, Documento gives nothing and the names are blank.
            ImprimeLinha(Corta(Carga("pardes"), 58) + Corta(QString(FretePorConta), 16, u'd') + Corta({}, 23)
                             + Corta(Documento(Carga("parcnpjcpf")), 18, u'c'),
                         67);
            ImprimeLinha(Corta(Carga("parrua") + QStringLiteral(", ") + Carga("parbai"), 58)
                             + Corta(Carga("mundes"), 35, u'c') + Corta(Carga("munufsigla"), 4, u'c')
                             + Corta(Carga("parierg"), 18, u'c'),
                         69);
            // QtdeTotal is the sum of the item quantities that ImprimeItem and the basket
            // components added on the way.
            ImprimeLinha(Figura(FormataQuantidade(QtdeTotal, u"#,##0.00"), 23, u'e', QStringLiteral("Quantidade total")) + Corta(QStringLiteral("Diversas"), 19, u'c')
                             + Corta(QStringLiteral("Diversas"), 24, u'c') + Corta({}, 24)
                             + Figura(FormataValor(NotaValor("nfpesob")), 20, u'c', QStringLiteral("nfpesob"))
                             + Figura(FormataValor(NotaValor("nfpesol")), 18, u'c', QStringLiteral("nfpesol")),
                         72);
            ImprimeLinhasPedido({QStringLiteral("Carregamento: "), QStringLiteral("Ped.Kelvora: "),
                                 QStringLiteral("Vendedor: ")},
                                {18, 18, 18, 25}, 75);
        } else {
            // On a continued page, the totals and carrier lines are filled with 134 asterisks. The
            // quantity line on 72 gets only its first 61 columns.
            for (const int linha : {60, 63, 67, 69})
                ImprimeLinha(Replica(u'*', 134), linha);
            ImprimeLinha(Replica(u'*', 61), 72);
        }
        ImprimeLinha(Corta({}, 24, u'd')
                         + Corta(Parceiro("parfan") + QStringLiteral(" - ") + Parceiro("cliparcod"), 90)
                         + Figura(Zeros(NotaInteiro("nfnum"), 6), 10, u'e', QStringLiteral("nfnum")),
                     84);
    }

private:
    // True only for Layout21: it keeps the exit date and time for operation 214 as well.
    bool m_layout21;
};

// Layout 21: the basket line first, its components without prices, then
// the other items.
class Layout21 : public Layout20
{
public:
    Layout21() : Layout20(true) {}

protected:
    void PreparaNota() override
    {
        // The basket of the first row found with nfi_cesta_id above 0 (the query has no order).
        // When there is no row, the null value gives 0, meaning no basket.
        m_cestaNota = RetornaValor(QStringLiteral("select nfi_cesta_id from nfi where nfinfnum=:0 and nfinfserie=:1 and "
                                                  "nfinfparcod=:2 and nfinfempparcod=:3 and nfi_cesta_id>0 limit 1"),
                                   t->ChaveNota())
                          .toInt();
        // m_cestaNota is set before the base step. Any use that step makes of the overridden
        // LinhasItens or ImprimeItens then sees this invoice's basket, not the previous one's.
        Layout20::PreparaNota();
    }

    int LinhasItens() const override
    {
        // Example: three plain items, one of which runs onto a second line (4 lines), plus five
        // components and the basket line, gives 4 + 5 + 1 = 10 body lines.
        int linhas = 0;
        for (QueryItens->First(); !QueryItens->Eof(); QueryItens->Next())
            if (cestaDoItem() == 0)
                linhas += static_cast<int>(LinhasDoItem(nullptr).size());
            else if (m_cestaNota > 0)
                ++linhas;
        // The basket's own line.
        return linhas + (m_cestaNota > 0 ? 1 : 0);
    }

    void ImprimeItens() override
    {
        // The basket and its components come first in the body, before any plain item.
        if (m_cestaNota > 0) {
            // The basket line is the first body line on the first page. It skips the page test and
            // counts itself in LinhasFolha.
            imprimeCesta();
            for (QueryItens->First(); !QueryItens->Eof(); QueryItens->Next()) {
                if (cestaDoItem() <= 0)
                    continue;
                // Each component is its own body line and takes the item's asterisk count on a
                // break.
                VerificaFolha(kAsteriscosItem);
                // Code and description only, with no prices. Passing linhaCorpo puts the text on
                // the next line once the page is past the body's first line.
                ImprimeLinha(Corta(Item("nfipprocod"), 8) + Corta(Item("prodes"), 61), m_ajustes.linhaCorpo);
                // Component quantities still go into the quantity total on the last page.
                QtdeTotal += ItemValor("nfiqtde");
                ++LinhasFolha;
            }
        }
        for (QueryItens->First(); !QueryItens->Eof(); QueryItens->Next()) {
            if (cestaDoItem() != 0)
                continue;
            // The test gets the item's whole line count (1 or 2), so an item whose figure runs
            // onto a second line is never split across pages.
            VerificaFolha(kAsteriscosItem, static_cast<int>(LinhasDoItem(nullptr).size()));
            ImprimeItem();
        }
    }

private:
    // An empty or null basket column reads as 0, meaning the item is not in a basket.
    int cestaDoItem() const { return Item("cesta").toInt(); }

    // The basket as one line: the CFOP and ICMS rate inside the company's
    // state or for another state, the invoice's number of baskets, and the
    // stored totals of its items.
    void imprimeCesta()
    {
        // The company's state is looked up once per company and kept in m_ufEmpresa for later
        // invoices printed by this layout object.
        const int empresa = NotaInteiro("nfempparcod");
        if (!m_ufEmpresa.contains(empresa))
            m_ufEmpresa.insert(empresa, RetornaValor(QStringLiteral("select munufsigla from par join mun on "
                                                                    "parmuncod=muncod where parcod =:0"),
                                                     empresa)
                                            .toString());
        const auto cesta = AbreConsulta(QStringLiteral("select cesta_id,cesta_descricao,cesta_cst,cesta_aliq_icmse,"
                                                       "cesta_cfope,cesta_aliq_icmsi,cesta_cfopi from cesta where "
                                                       "cesta_id = :0"),
                                        m_cestaNota);
        const auto total = AbreConsulta(QStringLiteral("select sum(nfivt) as total from nfi where nfinfnum=:0 and "
                                                       "nfinfserie=:1 and nfinfparcod=:2 and nfinfempparcod=:3 and "
                                                       "nfi_cesta_id>0"),
                                        t->ChaveNota());
        // With no basket row, every field is null. The line then prints blank text and a default
        // rate instead of failing.
        const auto campo = [&cesta](const char *nome) -> const TField * {
            return cesta->IsEmpty() ? nullptr : cesta->FieldByName(QString::fromLatin1(nome));
        };
        const auto c = [&campo](const char *nome) {
            const TField *f = campo(nome);
            return f ? f->AsString() : QString();
        };
        // The company's state is compared with the partner's: the 'e' columns apply when they
        // match, the 'i' columns otherwise.
        const bool noEstado = m_ufEmpresa.value(empresa) == Parceiro("munufsigla");
        const QString cfop = c(noEstado ? "cesta_cfope" : "cesta_cfopi");
        const TField *taxa = campo(noEstado ? "cesta_aliq_icmse" : "cesta_aliq_icmsi");
        const Decimal aliquota = taxa ? taxa->AsDecimal() : Decimal();
        const Decimal valor = total->FieldByName(QStringLiteral("total"))->AsDecimal();
        const int cestas = NotaInteiro("nf_qtde_cestas");
        // Without a number of baskets the unit value is the basket's total.
        const Decimal unitario = cestas > 0 ? valor.divide(cestas, 2) : valor;
        // The column widths match LinhaItem's (134 in all), so the basket line lines up with the
        // item lines. The unit is "UN" and the quantity is the number of baskets.
        ImprimeLinha(Figura(Zeros(c("cesta_id").toInt(), 4), 8, u'e', QStringLiteral("cesta_id")) + Corta(c("cesta_descricao"), 61) + Corta(cfop, 7, u'c')
                         + Corta(c("cesta_cst"), 9, u'c') + Corta(QStringLiteral("UN"), 4)
                         + Corta(Decimal(cestas).format(u"#000"), 10, u'd') + Figura(FormataValor(unitario), 14, u'd', QStringLiteral("vun"))
                         + Figura(FormataValor(valor), 16, u'd', QStringLiteral("nfivt")) + Corta(aliquota.format(u"#00"), 5, u'd'),
                     m_ajustes.linhaCorpo);
        // This line is counted like any other body line for the page test.
        ++LinhasFolha;
    }

    // 0 when the invoice has no basket. Set anew for each invoice by PreparaNota.
    int m_cestaNota = 0;
    // State abbreviation by company code.
    QHash<int, QString> m_ufEmpresa;
};

} // namespace layouts20e21

std::unique_ptr<PaginaNotaFiscal> PaginaLayout20()
{
    // A new layout object per call, with its own queries and caches.
    return std::make_unique<layouts20e21::Layout20>();
}

std::unique_ptr<PaginaNotaFiscal> PaginaLayout21()
{
    return std::make_unique<layouts20e21::Layout21>();
}

} // namespace kv
