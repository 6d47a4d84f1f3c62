/*
 * Screen for a delivery against a future sale. The user picks a stored sale invoice,
 * kv::MontaEntrega builds the delivery's items and batches in Entrega, and the grids show them;
 * each typed quantity must pass kv::DefineQuantidadeItem or kv::DefineQuantidadeLote before its
 * row posts. Saving puts the operation and observation on Entrega and hands it to kv::PostaEntrega
 * and kv::GravaEntrega, and MostraEntrega reloads a stored delivery from the database for
 * cancelling or printing. Nota is the stored delivery shown (0 while a new one is typed), and
 * m_venda and m_empresaVenda name the sale that the calculated columns query. m_montando turns off
 * row checks, filtering and the total while code fills the grids.
 */
#include "invoicing/issue/TFormVendFut.h"

#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/Privilegios.h"
#include "core/RotinasForm.h"
#include "core/ValidarCampo.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "invoicing/issue/TFormLNFVF.h"
#include "invoicing/returns/TelaDocumentoDerivado.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

TFormVendFut *FormVendFut = nullptr;

namespace {

// Description of one operation by code, as its description, " - " and its status. It only matches
// rows of nature 'S', type 'SR' and a situation other than 'I'. The lookup uses it for a typed
// code, and MostraEntrega uses it for the stored delivery's operation.
const char *const kOperacaoPorCodigo =
    "select Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as varchar(254)) as Descrição from opnf where "
    "(opnfcod = :0) and opnfsit <> 'I' and (opnfnat = 'S') and  (opnftopnfcod in  ('SR')  )";
// Search list for the same operations as the by-code statement, filtered by the joined description
// with like on :0 and sorted by it.
const char *const kOperacaoBusca =
    "select opnfcod,Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as varchar(254)) as Descrição from opnf "
    "where (opnfnat = 'S') and opnfsit <> 'I' and  (opnftopnfcod in  ('SR')  ) and (Cast(opnfdes||' '||'-'||' '||"
    "Cast(opnfsta as varchar(2)) as varchar(254)) like :0) order by Descrição";

// The sale item's description, quantity, what remains of it, reference and
// unit price: :0 the sale, :1 its company, :2 product, :3 packaging.
const char *const kItemVenda =
    "select prodes as \"Descrição\", i.nfiqtde, i.nfiqtde - coalesce(ent.qtde, 0), proref, i.nfivlunit "
    "from nfi i join pro on procod = i.nfiprocod join marcas on marcascod = promarcascod "
    "left join (select nfvendfutnfcod, nfiprocod, nfiuvecod, sum(nfiqtde) as qtde from nf join nfi on nfinfcod = nfcod "
    "where nfsta <> 'EX' group by nfvendfutnfcod, nfiprocod, nfiuvecod) ent on ent.nfvendfutnfcod = i.nfinfcod "
    "and ent.nfiprocod = i.nfiprocod and ent.nfiuvecod = i.nfiuvecod "
    "where i.nfinfcod = :0 and i.nfinfempparcod = :1 and i.nfiprocod = :2 and i.nfiuvecod = :3";
// The sale batch row's description, quantity and what remains of it: :0 the
// sale, :1 product, :2 packaging, :3 batch.
const char *const kLoteVenda =
    "select lotedes, l.nfiloteqtde, l.nfiloteqtde - coalesce(ent.qtde, 0) "
    "from nfilote l join lote on lotecod = l.nfilotelotecod "
    "left join (select nfvendfutnfcod, nfiloteprocod, nfiloteuvecod, nfilotelotecod, sum(nfiloteqtde) as qtde "
    "from nf join nfilote on nfilotenfcod = nfcod where nfsta <> 'EX' "
    "group by nfvendfutnfcod, nfiloteprocod, nfiloteuvecod, nfilotelotecod) ent on ent.nfvendfutnfcod = "
    "l.nfilotenfcod and ent.nfiloteprocod = l.nfiloteprocod and ent.nfiloteuvecod = l.nfiloteuvecod "
    "and ent.nfilotelotecod = l.nfilotelotecod "
    "where l.nfilotenfcod = :0 and l.nfiloteprocod = :1 and l.nfiloteuvecod = :2 and l.nfilotelotecod = :3";

// The launch time as the return screen shows it.
const QString kHorario = QStringLiteral("dd/MM/yyyy HH:mm:ss");

} // namespace

// Builds the screen, wires the grid datasets to Entrega's rules and sets the buttons for an empty
// screen. No sale is loaded, so Inserindo is false until one is chosen.
TFormVendFut::TFormVendFut(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormVendFut"));
    SetCaption(QStringLiteral("Venda Futura"));
    SetKeyPreview(true);
    resize(900, 640);

    PanelTitulo = new TPanel(this, kv::TituloVendaFutura());
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetAlign(alTop);
    PanelTitulo->SetHeight(26);
    ToolBar1 = kv::BarraPadrao(this,
                               {{&tbNovo, "tbNovo"},
                                {&tbBuscar, "tbBuscar"},
                                {&tbGravar, "tbGravar"},
                                {&tbExcluir, "tbExcluir"},
                                {&tbImprimir, "tbImprimir"},
                                {&tbSair, "tbSair"}},
                               80, 36);

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(0, 70, 900, 548);
    TabSheet1 = new TTabSheet(PageControl1, QStringLiteral("Nota Fiscal"));
    TabSheet1->SetName(QStringLiteral("TabSheet1"));
    TabSheet2 = new TTabSheet(PageControl1, QStringLiteral("Itens"));
    TabSheet2->SetName(QStringLiteral("TabSheet2"));
    // The first tab holds the sale box, the delivery box and the observation memo; the second
    // holds the item and batch grids.
    QWidget *corpo = TabSheet1;
    GBVenda = new TGroupBox(corpo, QStringLiteral("NF de Venda"));
    GBVenda->SetName(QStringLiteral("GBVenda"));
    GBVenda->setGeometry(4, 0, 884, 64);
    kv::CaixaNotaVenda(GBVenda, {&EditVendaNum, &EditVendaSerie, &EditVendaParcod, &EditVendaCliente, &EditVendaVl,
                                 &EditVendaTipo, &EditVendaSta},
                       "EditVendaCliente");
    GBDev = new TGroupBox(corpo, QStringLiteral("NF de Devolução"));
    GBDev->SetName(QStringLiteral("GBDev"));
    GBDev->setGeometry(4, 68, 884, 110);
    kv::RotuloDocumento(GBDev, "Número", 8, 16);
    EditNum = kv::EditDocumento(GBDev, "EditNum", 8, 32, 80);
    kv::RotuloDocumento(GBDev, "Série", 92, 16);
    EditSerie = kv::EditDocumento(GBDev, "EditSerie", 92, 32, 50);
    kv::RotuloDocumento(GBDev, "Cliente", 146, 16);
    EditPardes = kv::EditDocumento(GBDev, "EditPardes", 146, 32, 300);
    kv::RotuloDocumento(GBDev, "Status", 450, 16);
    EditSta = kv::EditDocumento(GBDev, "EditSta", 450, 32, 70);
    kv::RotuloDocumento(GBDev, "Data Lançamento", 524, 16);
    EditCadHorario = kv::EditDocumento(GBDev, "EditCadHorario", 524, 32, 140);
    kv::RotuloDocumento(GBDev, "Operação da Nota Fiscal", 8, 60);
    DBEditOPNFCod = kv::EditDocumento(GBDev, "DBEditOPNFCod", 8, 76, 80, false);
    bbOpnf = new TBitBtn(GBDev);
    bbOpnf->SetName(QStringLiteral("bbOpnf"));
    bbOpnf->SetBounds(90, 76, 24, 22);
    EditOPNFDes = kv::EditDocumento(GBDev, "EditOPNFDes", 118, 76, 320);
    // The lookup asks for a statement by type: type 1 gets the by-code query that fills the
    // description, and any other type gets the search list.
    new TCriadorLookup(DBEditOPNFCod, {EditOPNFDes}, bbOpnf, [](QObject *, quint8 tipo, QString &sql) {
        sql = QString::fromUtf8(tipo == 1 ? kOperacaoPorCodigo : kOperacaoBusca);
    });

    // Both grids take the delivery code as :0. MostraEntrega opens them on a stored delivery,
    // while mostraItens opens them on 0 and appends Entrega's rows.
    kv::PreparaGradeDocumento(QueryNFIDev, DsNFIDev, "QueryNFIDev",
            "select nfiprocod,nfiuvecod,nfiuvedes,nfiqtde,nficfopcod from nfi where nfinfcod = :0 order by nfiprocod");
    kv::PreparaGradeDocumento(QueryNfiLoteDev, DsNfiLoteDev, "QueryNfiLoteDev",
            "select nfiloteprocod,nfiloteuvecod,nfilotelotecod,nfiloteqtde from nfilote where nfilotenfcod = :0 "
            "Order by nfilotelotecod");
    DBGridNFIDev = new TDBGrid(TabSheet2);
    DBGridNFIDev->SetName(QStringLiteral("DBGridNFIDev"));
    DBGridNFIDev->SetDataSource(&DsNFIDev);
    DBGridNFIDev->setGeometry(4, 4, 884, 330);
    // Columns the datasets don't carry, filled row by row from the sale in the OnCalcFields
    // handlers below.
    kv::CalculadoDocumento(QueryNFIDev, "Des", ftString);
    kv::CalculadoDocumento(QueryNFIDev, "proref", ftString);
    kv::CalculadoDocumento(QueryNFIDev, "qtde", ftFloat, "#,##0");
    kv::CalculadoDocumento(QueryNFIDev, "qtde_restante", ftFloat);
    kv::CalculadoDocumento(QueryNFIDev, "preco", ftFloat, "#,##0.00");
    kv::CalculadoDocumento(QueryNfiLoteDev, "lotedes", ftString);
    kv::CalculadoDocumento(QueryNfiLoteDev, "qtde", ftFloat);
    kv::CalculadoDocumento(QueryNfiLoteDev, "qtde_restante", ftFloat);
    // The typed quantity is the sixth column: Enter there posts the row.
    const char *const colunas[][2] = {{"nfiprocod", "Código"},   {"Des", "Produto"},
                                      {"proref", "Ref"},         {"nfiuvedes", "Embalagem"},
                                      {"qtde", "Qt.Total"},      {"nfiqtde", "Qt.Entrega"},
                                      {"qtde_restante", "Qt.Disp.p/Entrega"}, {"preco", "Vl.Entrega"},
                                      {"nficfopcod", "CFOP"}};
    for (const auto &c : colunas)
        DBGridNFIDev->AddColumn(QLatin1String(c[0]))->Title()->SetCaption(QString::fromUtf8(c[1]));
    // Each row runs kItemVenda with the sale and its company, so m_venda and m_empresaVenda must
    // be set before the grid opens. Vl.Entrega is the sale's unit price times the delivered
    // quantity: a unit price of 2.50 and nfiqtde 4 show 10.00.
    QueryNFIDev.OnCalcFields = [this](TDataSet *d) {
        const auto campo = [d](const char *c) { return d->FieldByName(QLatin1String(c)); };
        const QVariantList v = RetornaValor(QString::fromUtf8(kItemVenda),
                                            QVariantList{m_venda, m_empresaVenda, campo("nfiprocod")->AsInteger(),
                                             campo("nfiuvecod")->AsInteger()})
                                   .toList();
        campo("Des")->SetValue(v.value(0));
        campo("qtde")->SetValue(v.value(1));
        campo("qtde_restante")->SetValue(v.value(2));
        campo("proref")->SetValue(v.value(3));
        kv::Decimal preco;
        kv::Decimal::fromVariant(v.value(4), &preco);
        campo("preco")->SetAsDecimal(preco.multiply(campo("nfiqtde")->AsDecimal()));
    };
    // Same lookup for a batch row, keyed by sale, product, packaging and batch; this query has no
    // company parameter.
    QueryNfiLoteDev.OnCalcFields = [this](TDataSet *d) {
        const auto campo = [d](const char *c) { return d->FieldByName(QLatin1String(c)); };
        const QVariantList v = RetornaValor(QString::fromUtf8(kLoteVenda),
                                            QVariantList{m_venda, campo("nfiloteprocod")->AsInteger(),
                                             campo("nfiloteuvecod")->AsInteger(), campo("nfilotelotecod")->AsInteger()})
                                   .toList();
        campo("lotedes")->SetValue(v.value(0));
        campo("qtde")->SetValue(v.value(1));
        campo("qtde_restante")->SetValue(v.value(2));
    };
    GBLotes = new TGroupBox(TabSheet2, QStringLiteral("Lotes usados"));
    GBLotes->setGeometry(4, 338, 884, 176);
    DBGridNfiLotes = new TDBGrid(GBLotes);
    DBGridNfiLotes->SetName(QStringLiteral("DBGridNfiLotes"));
    DBGridNfiLotes->SetDataSource(&DsNfiLoteDev);
    DBGridNfiLotes->setGeometry(4, 18, 876, 154);
    const char *const colunasLote[][2] = {{"nfilotelotecod", "Cód.Lote"}, {"lotedes", "Lote"}, {"qtde", "Qtde"},
                                          {"qtde_restante", "Qt.Disp.p/Entrega"}, {"nfiloteqtde", "Qt.Entrega"}};
    for (const auto &c : colunasLote)
        DBGridNfiLotes->AddColumn(QLatin1String(c[0]))->Title()->SetCaption(QString::fromUtf8(c[1]));
    Mobs = new TMemo(corpo);
    Mobs->SetName(QStringLiteral("Mobs"));
    Mobs->setGeometry(4, 182, 884, 332);

    // A typed quantity passes the row checks before it stays. Rows are
    // matched by their keys: a refused save leaves out the empty ones.
    QueryNFIDev.BeforePost = [this](TDataSet *d) {
        // Rows appended while the grids are built from Entrega are already in it and skip the
        // check.
        if (m_montando)
            return;
        const auto chave = [d](const char *c) { return d->FieldByName(QLatin1String(c))->AsInteger(); };
        // Finds the Entrega item with this row's product and packaging, so the grid position never
        // has to match the index in Entrega.itens.
        for (std::size_t i = 0; i < Entrega.itens.size(); ++i)
            if (Entrega.itens[i].value(QStringLiteral("nfiprocod")).toInt() == chave("nfiprocod")
                && Entrega.itens[i].value(QStringLiteral("nfiuvecod")).toInt() == chave("nfiuvecod")) {
                // EAbort passes through untouched. Any other refusal moves to the Itens tab and
                // focuses the quantity column before it is rethrown, so the post fails and the row
                // stays in edit.
                try {
                    kv::DefineQuantidadeItem(Entrega, i, d->FieldByName(QStringLiteral("nfiqtde"))->AsDecimal());
                } catch (const EAbort &) {
                    throw;
                } catch (const Exception &) {
                    PageControl1->SetActivePageIndex(1);
                    kv::FocaCampoGrade(DBGridNFIDev, QStringLiteral("nfiqtde"));
                    throw;
                }
                // Once the quantity is accepted, the row shows the CFOP that the Entrega item
                // holds.
                d->FieldByName(QStringLiteral("nficfopcod"))
                    ->SetValue(Entrega.itens[i].value(QStringLiteral("nficfopcod")));
            }
    };
    // Batches match on product, packaging and batch. A refusal focuses the batch quantity column
    // and is rethrown without changing the tab.
    QueryNfiLoteDev.BeforePost = [this](TDataSet *d) {
        if (m_montando)
            return;
        const auto chave = [d](const char *c) { return d->FieldByName(QLatin1String(c))->AsInteger(); };
        for (std::size_t i = 0; i < Entrega.lotes.size(); ++i) {
            const QVariantMap &l = Entrega.lotes[i];
            if (l.value(QStringLiteral("nfiloteprocod")).toInt() == chave("nfiloteprocod")
                && l.value(QStringLiteral("nfiloteuvecod")).toInt() == chave("nfiloteuvecod")
                && l.value(QStringLiteral("nfilotelotecod")).toInt() == chave("nfilotelotecod"))
                try {
                    kv::DefineQuantidadeLote(Entrega, i, d->FieldByName(QStringLiteral("nfiloteqtde"))->AsDecimal());
                } catch (const Exception &) {
                    kv::FocaCampoGrade(DBGridNfiLotes, QStringLiteral("nfiloteqtde"));
                    throw;
                }
        }
    };

    // The batch grid shows the current item's batches.
    QueryNfiLoteDev.OnFilterRecord = [this](TDataSet *d, bool &aceita) {
        // A batch row is accepted only when it has the current item's product and packaging. While
        // the item grid is closed, no batch row passes.
        TField *item = QueryNFIDev.Active() ? QueryNFIDev.FindField(QStringLiteral("nfiprocod")) : nullptr;
        aceita = item
                 && d->FieldByName(QStringLiteral("nfiloteprocod"))->AsInteger() == item->AsInteger()
                 && d->FieldByName(QStringLiteral("nfiloteuvecod"))->AsInteger()
                        == QueryNFIDev.FieldByName(QStringLiteral("nfiuvecod"))->AsInteger();
    };
    // The rows are the sale's: the user never adds or removes one.
    for (TQuery *q : {&QueryNFIDev, &QueryNfiLoteDev})
        q->BeforeInsert = q->BeforeDelete = [this](TDataSet *) {
            // Outside the building, Abort cancels any insert or delete, so the grids only change
            // quantities; mostraItens can still append while m_montando is set.
            if (!m_montando)
                Abort();
        };
    // Enter in the typed quantity posts the row.
    DBGridNFIDev->OnKeyPress = [this](TObject *, QChar &k) {
        // Column index 5 is nfiqtde. Posting here runs the BeforePost check at once instead of
        // waiting for the cursor to leave the row.
        if (k == QChar(13) && DBGridNFIDev->SelectedIndex() == 5
            && (QueryNFIDev.State() == dsEdit || QueryNFIDev.State() == dsInsert))
            QueryNFIDev.Post();
    };
    // Moving to another item re-filters the batch grid to that item, and each posted quantity
    // refreshes the status bar total.
    QueryNFIDev.AfterScroll = [this](TDataSet *) { filtraLotes(); };
    QueryNFIDev.AfterPost = [this](TDataSet *) { mostraTotal(); };

    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbImprimir->OnClick = [this](TObject *s) { tbImprimirClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    PageControl1->OnChange = [this](TObject *) { PageControl1Change(); };
    // The guard receives the test for a delivery still being typed, plus the save and the drop it
    // may call for such a delivery.
    kv::GuardaDocumentoDigitado(
        this, PageControl1, [this] { return Inserindo(); }, [this] { tbGravarClick(tbGravar); }, [this] { desiste(); });
    VerificaPrivilegios(PodeIncluir, PodeAlterar, PodeExcluir);
    PageControl1->SetActivePageIndex(0);
    // Run after the privileges are read, because the toolbar state depends on PodeIncluir,
    // PodeAlterar and PodeExcluir.
    botoes();
}

TFormVendFut::~TFormVendFut()
{
    if (FormVendFut == this)
        FormVendFut = nullptr;
}

bool TFormVendFut::Inserindo() const
{
    // A new delivery is being typed only when a sale is loaded, no stored delivery is shown and
    // Entrega was not stored. After a successful save Entrega.gravada is true until MostraEntrega
    // replaces Entrega and sets Nota.
    return Entrega.venda > 0 && Nota == 0 && !Entrega.gravada;
}

void TFormVendFut::botoes()
{
    // Only a delivery being typed is editable: the operation, quantities and memo open with it,
    // and stored-document buttons depend on Nota > 0.
    const bool novo = Inserindo();
    kv::HabilitaBarraPadrao(this, novo, Nota > 0, PodeIncluir, PodeAlterar, PodeExcluir);
    bbOpnf->SetEnabled(novo);
    DBEditOPNFCod->SetReadOnly(!novo);
    kv::ModoGradeDocumento(DBGridNFIDev, novo, 4);
    kv::ModoGradeDocumento(DBGridNfiLotes, novo, 0);
    Mobs->SetReadOnly(!novo);
}

void TFormVendFut::PageControl1Change()
{
    // With no operation code typed, any page change goes back to the first tab and warns, whether
    // or not a delivery is loaded.
    if (!DBEditOPNFCod->Text().trimmed().isEmpty())
        return;
    PageControl1->SetActivePageIndex(0);
    Mensagem(QStringLiteral("Informe a Operação para prosseguir."), 8);
}

// The new delivery is dropped: nothing of the sale stays on the screen.
void TFormVendFut::desiste()
{
    // Resetting Entrega and Nota makes Inserindo false, so botoes below locks the screen again.
    Entrega = kv::EntregaVendaFutura{};
    Nota = 0;
    m_venda = m_empresaVenda = 0;
    for (TEdit *e : {EditVendaNum, EditVendaSerie, EditVendaParcod, EditVendaCliente, EditVendaVl, EditVendaTipo,
                     EditVendaSta, EditNum, EditSerie, EditPardes, EditSta, EditCadHorario, DBEditOPNFCod,
                     EditOPNFDes})
        e->SetText(QString());
    Mobs->SetText(QString());
    QueryNFIDev.Close();
    QueryNfiLoteDev.Close();
    GBLotes->setVisible(false);
    StatusBar1->Panels(2)->SetText(QString());
    PageControl1->SetActivePageIndex(0);
    botoes();
}

void TFormVendFut::filtraLotes()
{
    // Skipped while the grids are filled by code and while the batch grid is closed; mostraItens
    // and MostraEntrega call it once the building ends.
    if (m_montando || !QueryNfiLoteDev.Active())
        return;
    QueryNfiLoteDev.SetFiltered(true);
    QueryNfiLoteDev.ApplyFilter();
    // The batch box only shows when the current item has batch rows left after the filter.
    GBLotes->setVisible(!QueryNfiLoteDev.IsEmpty());
}

// "Total: " and the value of the delivery at the sale's unit prices.
void TFormVendFut::mostraTotal()
{
    // No total while the grids are being built; the callers compute it once afterwards.
    if (m_montando)
        return;
    kv::Decimal total;
    if (Nota > 0) {
        // For a stored delivery the database pairs each delivered item with the same product and
        // packaging on the sale named by nfvendfutnfcod, and sums unit price times delivered
        // quantity.
        kv::Decimal::fromVariant(
            RetornaValor(QStringLiteral("select coalesce(sum(v.nfivlunit * d.nfiqtde), 0) from nfi d join nf on nfcod = "
                                        "d.nfinfcod join nfi v on v.nfinfcod = nfvendfutnfcod and v.nfiprocod = "
                                        "d.nfiprocod and v.nfiuvecod = d.nfiuvecod where d.nfinfcod = :0"),
                         Nota),
            &total);
    } else {
        // A new delivery is priced from memory. With a sale price of 3.00 and 2 delivered, that
        // pair adds 6.00; an item with no matching sale item adds nothing.
        for (const QVariantMap &i : Entrega.itens)
            for (const QVariantMap &v : Entrega.itensVenda)
                if (v.value(QStringLiteral("nfiprocod")) == i.value(QStringLiteral("nfiprocod"))
                    && v.value(QStringLiteral("nfiuvecod")) == i.value(QStringLiteral("nfiuvecod"))) {
                    kv::Decimal preco, qtde;
                    kv::Decimal::fromVariant(v.value(QStringLiteral("nfivlunit")), &preco);
                    kv::Decimal::fromVariant(i.value(QStringLiteral("nfiqtde")), &qtde);
                    total += preco.multiply(qtde);
                }
    }
    StatusBar1->Panels(2)->SetText(QStringLiteral("Total: ") + total.format(u"#,##0.00"));
}

void TFormVendFut::escolhe(QChar modo)
{
    // Modes come from the toolbar: 'N' picks a sale to deliver from, and 'L' picks a stored
    // delivery. Nothing changes when the chooser is not confirmed.
    TFormLNFVF chooser;
    chooser.Modo = modo;
    chooser.SoEmissaoPropria = true;
    chooser.JuncaoAdicional = kv::JuncaoNFeVendaFutura();
    if (chooser.ShowModal() != mrOk)
        return;
    const int nota = chooser.QueryNF.FieldByName(QStringLiteral("nfcod"))->AsInteger();
    // In locate mode the chosen invoice is a stored delivery, so it is reloaded from the database.
    if (modo == QLatin1Char('L')) {
        MostraEntrega(nota);
        return;
    }
    // Otherwise the chosen invoice is the sale; the first option of the chooser's radio group asks
    // for the whole remaining quantity.
    const bool total = chooser.RGDev->ItemIndex() == 0;
    Nota = 0;
    kv::ComAviso([&] {
        // A building stopped (no CFOP) keeps the rows built so far.
        struct Mostra {
            TFormVendFut *f;
            ~Mostra() { f->mostraNova(); }
        } mostra{this};
        kv::MontaEntrega(Entrega, nota, total);
    });
}

void TFormVendFut::mostraNova()
{
    // Shows a delivery not yet stored: the sale box comes from Entrega.notaVenda, and the
    // delivery's number, series, status and operation are cleared because none exists yet.
    const QVariantMap &v = Entrega.notaVenda;
    mostraVenda({v.value(QStringLiteral("nfnum")), v.value(QStringLiteral("nfserie")),
                 v.value(QStringLiteral("nfparcod")), v.value(QStringLiteral("pardes")),
                 v.value(QStringLiteral("nfvl")), v.value(QStringLiteral("opnftopnfcod")),
                 v.value(QStringLiteral("opnfsta"))});
    for (TEdit *e : {EditNum, EditSerie, EditSta, DBEditOPNFCod, EditOPNFDes})
        e->SetText(QString());
    EditCadHorario->SetText(Entrega.cabecalho.value(QStringLiteral("nfcadhorario")).toDateTime().toString(kHorario));
    EditPardes->SetText(RetornaValor(QStringLiteral("select pardes from par where parcod=:0"),
                                     Entrega.cabecalho.value(QStringLiteral("nfparcod")))
                            .toString());
    Mobs->SetText(Entrega.observacao);
    // Set before mostraItens, because opening the item grid runs OnCalcFields, which queries this
    // sale and company.
    m_venda = Entrega.venda;
    m_empresaVenda = v.value(QStringLiteral("nfempparcod")).toInt();
    mostraItens();
}

// The sale box: number, series, customer code and name, value, operation
// type and status, in this order.
void TFormVendFut::mostraVenda(const QVariantList &v)
{
    EditVendaNum->SetText(v.value(0).toString());
    EditVendaSerie->SetText(v.value(1).toString());
    EditVendaParcod->SetText(v.value(2).toString());
    EditVendaCliente->SetText(v.value(3).toString());
    kv::Decimal valor;
    kv::Decimal::fromVariant(v.value(4), &valor);
    // A missing value leaves the field blank instead of showing 0,00.
    EditVendaVl->SetText(v.value(4).isNull() ? QString() : valor.format(u"#,##0.00"));
    EditVendaTipo->SetText(v.value(5).toString().trimmed());
    // Only the first two characters of the status are shown, trimmed.
    EditVendaSta->SetText(v.value(6).toString().left(2).trimmed());
}

// The grids show the delivery's rows as they stand in memory.
void TFormVendFut::mostraItens()
{
    // With m_montando set, Append and Post skip the insert guard and the quantity checks, and
    // scrolling neither filters nor totals.
    m_montando = true;
    // Unfiltered so that every batch row of Entrega can be appended, whichever item is current.
    QueryNfiLoteDev.SetFiltered(false);
    kv::AbreComValores(QueryNFIDev, QueryNFIDev.SQL.Text(), {0});
    for (const QVariantMap &i : Entrega.itens) {
        QueryNFIDev.Append();
        for (const char *c : {"nfiprocod", "nfiuvecod", "nfiuvedes", "nfiqtde", "nficfopcod"})
            QueryNFIDev.FieldByName(QLatin1String(c))->SetValue(i.value(QLatin1String(c)));
        QueryNFIDev.Post();
    }
    QueryNFIDev.First();
    kv::AbreComValores(QueryNfiLoteDev, QueryNfiLoteDev.SQL.Text(), {0});
    for (const QVariantMap &l : Entrega.lotes) {
        QueryNfiLoteDev.Append();
        for (const char *c : {"nfiloteprocod", "nfiloteuvecod", "nfilotelotecod", "nfiloteqtde"})
            QueryNfiLoteDev.FieldByName(QLatin1String(c))->SetValue(l.value(QLatin1String(c)));
        QueryNfiLoteDev.Post();
    }
    QueryNfiLoteDev.First();
    // Cleared before the final First, then filtering and the total run explicitly, because the
    // AfterScroll during building did nothing.
    m_montando = false;
    QueryNFIDev.First();
    filtraLotes();
    mostraTotal();
    botoes();
}

void TFormVendFut::MostraEntrega(int nota)
{
    // The stored delivery's number, series, status, operation, sale code, customer name,
    // observation and launch time, in this order.
    const QVariantList d =
        RetornaValor(QStringLiteral("select nfnum, nfserie, nfsta, nfopnfcod, nfvendfutnfcod, (select pardes from par "
                                    "where parcod = nfparcod), nfobs, nfcadhorario from nf where nfcod = :0"),
                     nota)
            .toList();
    // An empty Entrega with Nota set makes Inserindo false, so the delivery shows read-only.
    Entrega = kv::EntregaVendaFutura{};
    Nota = nota;
    EditNum->SetText(d.value(0).toString());
    EditSerie->SetText(d.value(1).toString());
    EditSta->SetText(d.value(2).toString());
    DBEditOPNFCod->SetText(d.value(3).toString());
    // Uses the lookup's by-code statement, so the description and status read as they do when the
    // code is typed.
    EditOPNFDes->SetText(
        RetornaValor(QString::fromUtf8(kOperacaoPorCodigo), d.value(3).toInt()).toString());
    EditPardes->SetText(d.value(5).toString());
    Mobs->SetText(d.value(6).toString());
    EditCadHorario->SetText(d.value(7).toDateTime().toString(kHorario));
    // The sale box shows the delivery's sale, not the delivery again.
    const QVariantList v =
        RetornaValor(QStringLiteral("select nfnum, nfserie, nfparcod, pardes, nfvl, opnftopnfcod, opnfsta, nfempparcod "
                                    "from nf join par on parcod = nfparcod join opnf on opnfcod = nfopnfcod where "
                                    "nfcod = :0"),
                     d.value(4).toInt())
            .toList();
    mostraVenda(v);
    // The sale code and company must be set before the grids open, because their calculated
    // columns query that sale.
    m_venda = d.value(4).toInt();
    m_empresaVenda = v.value(7).toInt();
    // The stored rows load with the checks, filter and total off; those two run once at the end.
    m_montando = true;
    QueryNfiLoteDev.SetFiltered(false);
    kv::AbreComValores(QueryNFIDev, QueryNFIDev.SQL.Text(), {nota});
    kv::AbreComValores(QueryNfiLoteDev, QueryNfiLoteDev.SQL.Text(), {nota});
    m_montando = false;
    filtraLotes();
    mostraTotal();
    botoes();
}

void TFormVendFut::tbNovoClick(TObject *)
{
    escolhe(QLatin1Char('N'));
}

void TFormVendFut::tbBuscarClick(TObject *)
{
    escolhe(QLatin1Char('L'));
}

void TFormVendFut::tbGravarClick(TObject *)
{
    // Only a new delivery with a loaded sale is saved; a stored one shown returns at once.
    if (Entrega.venda <= 0 || Nota > 0)
        return;
    try {
        // The operation is checked on the screen first, before any rule in kv:: runs.
        ValidarEdit::EditNaoVazioMaiorQueZero(DBEditOPNFCod, QString(), false);
    } catch (const TExcecaoEdit &) {
        // Checked on the screen first so that the refusal brings the user to the field.
        PageControl1->SetActivePageIndex(0);
        TratarExcecaoEdit(TExcecaoEdit(QStringLiteral("Informe a operação da nota fiscal de venda futura."),
                                       DBEditOPNFCod, true));
        return;
    }
    // Pending grid edits post first, so a quantity typed but not confirmed still passes its check
    // before the operation, observation and save steps.
    kv::ComAviso([this] {
        for (TQuery *q : {&QueryNFIDev, &QueryNfiLoteDev})
            if (q->State() == dsInsert || q->State() == dsEdit)
                q->Post();
        kv::DefineOperacaoEntrega(Entrega, DBEditOPNFCod->Text().trimmed().toInt());
        Entrega.observacao = Mobs->Text();
        kv::PostaEntrega(Entrega, EditOPNFDes->Text());
        kv::GravaEntrega(Entrega);
    });
    // Shown as stored even when what follows the commit failed.
    if (Entrega.gravada) {
        // Reloads from the code the save stored, turning the screen into the stored, read-only
        // delivery.
        MostraEntrega(Entrega.cabecalho.value(QStringLiteral("nfcod")).toInt());
    } else if (Entrega.postada) {
        // The refused save dropped the empty rows: the screen shows the
        // delivery the next attempt will save, still without a number (its
        // rollback gave the drawn one back).
        EditNum->Clear();
        EditSerie->Clear();
        mostraItens();
    }
}

void TFormVendFut::tbExcluirClick(TObject *)
{
    // Only a stored delivery can be cancelled; ComAviso runs the cancel.
    if (Nota > 0)
        kv::ComAviso([this] { kv::CancelaEntregaVendaFutura(Nota); });
}

void TFormVendFut::tbImprimirClick(TObject *)
{
    // Only a stored delivery is printed, by its code.
    if (Nota > 0)
        kv::ComAviso([this] { kv::ImprimeEntregaVendaFutura(Nota); });
}
