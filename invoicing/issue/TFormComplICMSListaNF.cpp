/*
 * Builds the modal list of base invoices for a complement: two read-only grids, with the invoices
 * above and the items of the current invoice below. FormShow opens the invoice query from the
 * statement lines that kv::LinhasNotasBaseComplemento gives for Natureza, SomenteEmissaoPropria
 * and FiltroAdicional. Each scroll of that query reopens the items with the current invoice's
 * code. Enter or a double click on either grid ends with mrOk only when an invoice is listed, and
 * Esc ends with mrCancel; the caller reads the choice from QueryNF's current row.
 */
#include "invoicing/issue/TFormComplICMSListaNF.h"

#include "core/Sessao.h"
#include "core/TGridCustomizado.h"
#include "invoicing/issue/ComplementoNotaFiscal.h"
#include "platform/db/TField.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

namespace {

// Builds one of the two grids: read-only, selecting whole rows, with one column per (field, title)
// pair in the order given. Titles are read as UTF-8, so accented captions such as "Número" come
// through intact.
TDBGrid *gradeListaNF(QWidget *pai, const char *nome, TDataSource *fonte,
                      std::initializer_list<std::pair<const char *, const char *>> colunas)
{
    auto *g = new TDBGrid(pai);
    g->SetName(QLatin1String(nome));
    g->SetDataSource(fonte);
    g->SetReadOnly(true);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setGeometry(8, 18, 764, 190);
    for (const auto &[campo, titulo] : colunas)
        g->AddColumn(QLatin1String(campo))->Title()->SetCaption(QString::fromUtf8(titulo));
    return g;
}

} // namespace

TFormComplICMSListaNF::TFormComplICMSListaNF(QWidget *parent) : TForm(parent)
{
    SetName(QStringLiteral("FormComplICMSListaNF"));
    SetCaption(QStringLiteral("Lançamento de Complemento de ICMS [v18.01.04.01]"));
    SetKeyPreview(true);
    resize(780, 440);
    GBNF = new TGroupBox(this, QStringLiteral("Notas Fiscais"));
    GBNF->SetName(QStringLiteral("GBNF"));
    GBNF->setGeometry(0, 0, 780, 214);
    DBGridNF = gradeListaNF(GBNF, "DBGridNF", &DsNF,
                            {{"nfnum", "Número"},
                             {"nfserie", "Série"},
                             {"nfparcod", "Cliente"},
                             {"pardes", "Descrição"},
                             {"opnfcod", "Operação"},
                             {"opnftopnfcod", "Tipo"},
                             {"nfdtemi", "Dt. Emi"},
                             {"nfcadhorario", "Dt. Lan"},
                             {"nfvl", "Valor"}});
    GBItens = new TGroupBox(this, QStringLiteral("Itens"));
    GBItens->SetName(QStringLiteral("GBItens"));
    GBItens->setGeometry(0, 218, 780, 214);
    DBGridItens = gradeListaNF(GBItens, "DBGridItens", &DsItens,
                               {{"nfiprocod", "Cód.Prod"},
                                {"proref", "Ref"},
                                {"prodes", "Produto"},
                                {"nfiuvedes", "Embalagem"},
                                {"nficstcod", "CST"},
                                {"nficfopcod", "CFOP"},
                                {"qtde", "Qtde"},
                                {"qtde_disp_devol", "Qt.Disp.Devol"},
                                {"valor", "Valor"}});
    QueryNF.SetDatabase(vuzov);
    DsNF.SetDataSet(&QueryNF);
    QueryItens.SetDatabase(vuzov);
    // The invoice code is the only parameter (:0). The derived table sums the quantities of the
    // returns not deleted ('EX') that point back to this invoice, per product and packaging, so
    // qtde_disp_devol is what is still returnable. For example, 10 sold and 3 returned gives 7,
    // and an item never returned gives its full quantity through coalesce.
    QueryItens.SQL.SetText(QStringLiteral(
        "select nfinfnum,nfinfserie,nfinfempparcod,nfinfparcod,nfiprocod,proref, prodes,nfiuvedes,nficstcod,"
        "nficfopcod, nfiqtde as qtde, nfiqtde - coalesce(qtde_devolvida,0) as qtde_disp_devol, nfivl as valor from "
        "pro join nfi on nfinfcod = :0 and nfiprocod = procod join marcas on marcascod = promarcascod join uve on "
        "uvecod = nfiuvecod and uveprocod = procod left join (select nfdevolnfcod,nfiprocod as devprocod,nfiuvecod as "
        "devuvecod, sum(nfiqtde) as qtde_devolvida from nf join nfi on nfcod = nfinfcod and nfsta <>'EX' group by "
        "nfdevolnfcod,nfiprocod,nfiuvecod) as dev on dev.nfdevolnfcod = nfinfcod and dev.devprocod = nfiprocod and "
        "dev.devuvecod = nfiuvecod order by proref,nfiprocod"));
    DsItens.SetDataSet(&QueryItens);
    // An empty list opens the items with code 0 instead of reading nfcod from a row that does not
    // exist.
    QueryNF.AfterScroll = [this](TDataSet *d) {
        kv::AbreComValores(QueryItens, QueryItens.SQL.Text(),
                           {d->IsEmpty() ? 0 : d->FieldByName(QStringLiteral("nfcod"))->AsInteger()});
    };
    for (TDBGrid *g : {DBGridNF, DBGridItens}) {
        g->OnKeyPress = [this](TObject *, QChar &k) {
            // Enter is consumed so that the grid does not act on it as well, and then it chooses.
            if (k == QChar(13)) {
                k = QChar();
                Escolhe();
            }
        };
        g->OnDblClick = [this](TObject *) { Escolhe(); };
    }
    DBGridNF->OnTitleClick = [this](TColumn *c) {
        LocalizaNaColuna(c, QStringLiteral("Busca de Notas"),
                         QStringLiteral("Informe (o/a) ") + c->Title()->Caption() + QStringLiteral("."),
                         QStringLiteral("Nota não encontrada."));
    };
    // Key preview is on, so the form sees Esc before the focused grid does.
    OnKeyPress = [this](TObject *, QChar &k) {
        if (k == QChar(27)) {
            k = QChar();
            SetModalResult(mrCancel);
        }
    };
    OnShow = [this](TObject *s) { FormShow(s); };
}

TFormComplICMSListaNF::~TFormComplICMSListaNF() = default;

void TFormComplICMSListaNF::FormShow(TObject *)
{
    // The statement lines are joined with spaces into one statement, and the company's code is its
    // only bound value.
    kv::AbreComValores(
        QueryNF,
        kv::LinhasNotasBaseComplemento(Natureza, SomenteEmissaoPropria, FiltroAdicional).join(QLatin1Char(' ')),
        {CodigoEmpresa});
}

void TFormComplICMSListaNF::Escolhe()
{
    // On an inactive or empty list the dialog stays open, so Enter on an empty grid is never taken
    // as a choice.
    if (QueryNF.Active() && !QueryNF.IsEmpty())
        SetModalResult(mrOk);
}
