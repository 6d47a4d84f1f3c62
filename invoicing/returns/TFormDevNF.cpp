/*
 * Window for a customer's return of goods against one sale invoice. New opens a chooser and fills
 * an item grid and a batch grid with the sale's lines; the user then types the returned, damaged
 * and reprocessing quantities, and each row is checked against what earlier returns that are not
 * cancelled left of the sale. Save gathers the screen into a kv::Devolucao, hands it to
 * GravaDevolucao and reloads the saved return read-only, while Search shows an existing return and
 * Delete cancels it through CancelaDevolucao. While code fills or walks the grids, the flag
 * m_montando turns off the row checks, the refusal of inserts and deletes, the batch filter and
 * the total. The batch grid is filtered to the current item's product and packaging.
 */
#include "invoicing/returns/TFormDevNF.h"

#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/Privilegios.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/ValidarCampo.h"
#include "invoicing/cancellation/RotinasNotaFiscal.h"
#include "invoicing/returns/CfopDevolucao.h"
#include "invoicing/returns/GravacaoDevolucao.h"
#include "invoicing/returns/TFormLNF.h"
#include "invoicing/returns/TelaDocumentoDerivado.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

// The window's shared pointer. The destructor clears it only while it still points at the window
// being destroyed.
TFormDevNF *FormDevNF = nullptr;

namespace {

using kv::Decimal;

// The upper invoice's item: description, quantity, what the returns not
// cancelled left of it, reference and unit value. :0 the invoice, :1 its
// company, :2 product, :3 packaging.
const char *const kItemSuperior =
    "select prodes as Descrição, nfiqtde, (nfiqtde - case when dev.devqtde is null then 0 else dev.devqtde end) as "
    "qtde_restante, proref, nfivlunit from nfi join pro on procod = nfiprocod join marcas on marcascod = promarcascod "
    "left join (select nfdevolnfcod, nfiprocod as devprocod, nfiuvecod as devuvecod, sum(nfiqtde) as devqtde from nf "
    "join nfi on nfcod = nfinfcod and nfsta <>'EX' group by nfdevolnfcod,nfiprocod,nfiuvecod) dev on "
    "dev.nfdevolnfcod = nfinfcod and dev.devprocod = nfiprocod and dev.devuvecod = nfiuvecod "
    "where nfinfcod = :0 and nfinfempparcod = :1 and nfiprocod = :2 and nfiuvecod = :3";
// The upper invoice's batch: quantity, description and what remains of it.
// :0 the invoice, :1 product, :2 packaging, :3 batch.
const char *const kLoteSuperior =
    "select l.nfiloteqtde, lotedes, (l.nfiloteqtde - case when dev.devqtde is null then 0 else dev.devqtde end) as "
    "qtde_restante from nfilote l join lote on lotecod = l.nfilotelotecod left join (select nfdevolnfcod, "
    "d.nfiloteprocod, d.nfiloteuvecod, d.nfilotelotecod, sum(d.nfiloteqtde) as devqtde from nf join nfi on nfcod = "
    "nfinfcod and nfsta <>'EX' join nfilote d on d.nfilotenfcod = nfcod and d.nfiloteprocod = nfiprocod and "
    "d.nfiloteuvecod = nfiuvecod group by nfdevolnfcod, d.nfiloteprocod, d.nfiloteuvecod, d.nfilotelotecod) dev on "
    "dev.nfdevolnfcod = l.nfilotenfcod and dev.nfiloteprocod = l.nfiloteprocod and dev.nfiloteuvecod = "
    "l.nfiloteuvecod and dev.nfilotelotecod = l.nfilotelotecod where l.nfilotenfcod = :0 and l.nfiloteprocod = :1 "
    "and l.nfiloteuvecod = :2 and l.nfilotelotecod = :3";

// The result starts as Decimal(), which the code uses as zero, and the success flag of fromVariant
// is not checked.
Decimal decimal(const QVariant &v)
{
    Decimal d;
    Decimal::fromVariant(v, &d);
    return d;
}

// A null field reads as zero. An untyped quantity therefore compares as 0 in the row checks and
// passes the "remaining" check.
Decimal valorCampo(TDataSet *d, const char *nome)
{
    TField *f = d->FieldByName(QLatin1String(nome));
    return f->IsNull() ? Decimal() : f->AsDecimal();
}

// The offending column is focused before the throw. When the throw comes from BeforePost it stops
// the Post, and the row stays in edit with the cursor on that column.
[[noreturn]] void recusaLinha(TDBGrid *grade, const char *campo, const char *mensagem)
{
    kv::FocaCampoGrade(grade, QLatin1String(campo));
    throw Exception(QString::fromUtf8(mensagem));
}

} // namespace

TFormDevNF::TFormDevNF(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormDevNF"));
    SetCaption(QStringLiteral("Devolução de Cliente"));
    SetKeyPreview(true);
    resize(900, 640);

    PanelTitulo = new TPanel(this, kv::OrigemDevolucaoCliente());
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetAlign(alTop);
    PanelTitulo->SetHeight(26);
    ToolBar1 = kv::BarraPadrao(this,
                               {{&tbNovo, "tbNovo"},
                                {&tbGravar, "tbGravar"},
                                {&tbExcluir, "tbExcluir"},
                                {&tbImprimir, "tbImprimir"},
                                {&tbBuscar, "tbBuscar"},
                                {&tbSair, "tbSair"}},
                               80, 36);
    tbExcluir->SetCaption(QStringLiteral("Excluir"));

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(0, 70, 900, 548);
    TabSheet1 = new TTabSheet(PageControl1, QStringLiteral("Nota Fiscal"));
    TabSheet1->SetName(QStringLiteral("TabSheet1"));
    TabSheet2 = new TTabSheet(PageControl1, QStringLiteral("Itens da Nota"));
    TabSheet2->SetName(QStringLiteral("TabSheet2"));

    gbNFSai = new TGroupBox(TabSheet1, QStringLiteral("NF de Venda"));
    gbNFSai->SetName(QStringLiteral("gbNFSai"));
    gbNFSai->setGeometry(4, 0, 884, 64);
    kv::CaixaNotaVenda(gbNFSai, {&EditVendaNum, &EditVendaSerie, &EditVendaParcod, &EditVendaPardes, &EditVendaVl,
                                 &EditVendaTipo, &EditVendaSta},
                       "EditVendaPardes");

    gbNFDev = new TGroupBox(TabSheet1, QStringLiteral("NF de Devolução"));
    gbNFDev->SetName(QStringLiteral("gbNFDev"));
    gbNFDev->setGeometry(4, 68, 884, 150);
    kv::RotuloDocumento(gbNFDev, "Cliente", 8, 16);
    EditParcod = kv::EditDocumento(gbNFDev, "EditParcod", 8, 32, 60);
    EditPardes = kv::EditDocumento(gbNFDev, "EditPardes", 70, 32, 300);
    kv::RotuloDocumento(gbNFDev, "Número", 374, 16);
    DBEdit7 = kv::EditDocumento(gbNFDev, "DBEdit7", 374, 32, 90);
    kv::RotuloDocumento(gbNFDev, "Série", 468, 16);
    DBEdit8 = kv::EditDocumento(gbNFDev, "DBEdit8", 468, 32, 50);
    DBEdit8->SetMaxLength(4);
    kv::RotuloDocumento(gbNFDev, "Status", 522, 16);
    EditSta = kv::EditDocumento(gbNFDev, "EditSta", 522, 32, 50);
    kv::RotuloDocumento(gbNFDev, "Data Lançamento", 576, 16);
    EditCadHorario = kv::EditDocumento(gbNFDev, "EditCadHorario", 576, 32, 140);
    kv::RotuloDocumento(gbNFDev, "Operação da Nota Fiscal", 8, 60);
    DBEditOPNFCod = kv::EditDocumento(gbNFDev, "DBEditOPNFCod", 8, 76, 60, false);
    bbOpnf = new TBitBtn(gbNFDev);
    bbOpnf->SetName(QStringLiteral("bbOpnf"));
    bbOpnf->SetBounds(70, 76, 24, 22);
    EditOPNFDes = kv::EditDocumento(gbNFDev, "EditOPNFDes", 96, 76, 420);
    LabelChave = new TLabel(gbNFDev, QStringLiteral("Chave"));
    LabelChave->SetName(QStringLiteral("LabelChave"));
    LabelChave->move(8, 104);
    EditChave = kv::EditDocumento(gbNFDev, "EditChave", 8, 120, 420);
    EditChave->SetMaxLength(60);

    gbMotivo = new TGroupBox(TabSheet1, QStringLiteral("Motivo da Devolução"));
    gbMotivo->SetName(QStringLiteral("gbMotivo"));
    gbMotivo->setGeometry(4, 222, 884, 64);
    DBEditTDVNFCod = kv::EditDocumento(gbMotivo, "DBEditTDVNFCod", 8, 32, 60, false);
    bbTDVNF = new TBitBtn(gbMotivo);
    bbTDVNF->SetName(QStringLiteral("bbTDVNF"));
    bbTDVNF->SetBounds(70, 32, 24, 22);
    EditTDVNFDes = kv::EditDocumento(gbMotivo, "EditTDVNFDes", 96, 32, 420);
    kv::RotuloDocumento(gbMotivo, "Penalidade", 520, 16);
    EditTDVNFPenalidade = kv::EditDocumento(gbMotivo, "EditTDVNFPenalidade", 520, 32, 100);

    gbObs = new TGroupBox(TabSheet1, QStringLiteral("Observação"));
    gbObs->SetName(QStringLiteral("gbObs"));
    gbObs->setGeometry(4, 290, 884, 220);
    Mobs = new TMemo(gbObs);
    Mobs->SetName(QStringLiteral("Mobs"));
    // Mobs is read-only and holds the generated reference to the sale; Mobs2 is typed by the user.
    // DevolucaoDaTela joins the two into the saved observation.
    Mobs->SetReadOnly(true);
    Mobs->setGeometry(8, 18, 868, 60);
    Mobs2 = new TMemo(gbObs);
    Mobs2->SetName(QStringLiteral("Mobs2"));
    Mobs2->setGeometry(8, 82, 868, 130);

    // The lookups offer only active entry operations of the sale's status
    // and of a type that returns the sale's type, and the return reasons.
    new TCriadorLookup(DBEditOPNFCod, {EditOPNFDes}, bbOpnf,
                       [this](QObject *, quint8 tipo, QString &sql) { sql = sqlOperacao(tipo != 1); });
    // Lookup type 1 fetches the description and penalty of a typed reason id. Any other type
    // searches reasons whose description matches the pattern.
    new TCriadorLookup(DBEditTDVNFCod, {EditTDVNFDes, EditTDVNFPenalidade}, bbTDVNF,
                       [](QObject *, quint8 tipo, QString &sql) {
                           sql = tipo == 1 ? QStringLiteral("select tdvnf_descricao,tdvnf_penalidade from tdvnf where "
                                                            "tdvnf_id =:0")
                                           : QStringLiteral("select tdvnf_id,tdvnf_descricao,tdvnf_penalidade from "
                                                            "tdvnf where tdvnf_descricao like :0 order by "
                                                            "tdvnf_descricao");
                       });
    // The operation's issue kind decides whether the customer's number,
    // series and key are typed.
    const TNotifyEvent mudaOperacao = DBEditOPNFCod->OnChange;
    // The handler already on the field is captured and called first, so the lookup still fills the
    // description before atualizaChave reads the operation code.
    DBEditOPNFCod->OnChange = [this, mudaOperacao](TObject *s) {
        if (mudaOperacao)
            mudaOperacao(s);
        atualizaChave(false);
    };
    const TNotifyEvent saiOperacao = DBEditOPNFCod->OnExit;
    // Leaving the field runs the lookup's exit handler and then atualizaChave(true), which also
    // consults the sale's status.
    DBEditOPNFCod->OnExit = [this, saiOperacao](TObject *s) {
        if (saiOperacao)
            saiOperacao(s);
        atualizaChave(true);
    };
    // The duplicate check runs only while a return is being typed; ValidarNF stops with Abort when
    // the number is taken.
    DBEdit8->OnExit = [this](TObject *) {
        if (Inserindo())
            ValidarNF();
    };

    // Both grids read rows by invoice code :0. CarregaDevolucao opens them with 0 and then appends
    // the sale's rows, while MostraDevolucao opens them with the return's own code.
    kv::PreparaGradeDocumento(QueryNFIDev, DsNFIDev, "QueryNFIDev",
            "select nfiprocod,nfiuvecod,nfiuvedes,nfiqtde,nfiqtdedevolpend,nfiqtdedevolreprocesso,nficfopcod,nficstcod "
            "from nfi where nfinfcod = :0 order by nfiprocod");
    kv::PreparaGradeDocumento(QueryNfiLoteDev, DsNfiLoteDev, "QueryNfiLoteDev",
            "select nfiloteprocod,nfiloteuvecod,nfilotelotecod,nfiloteqtde,nfiloteqtdedevolpend from nfilote where "
            "nfilotenfcod = :0 Order by nfilotelotecod");
    // Calculated fields shown beside the stored columns. The two OnCalcFields handlers below fill
    // them from the sale.
    kv::CalculadoDocumento(QueryNFIDev, "Des", ftString);
    kv::CalculadoDocumento(QueryNFIDev, "qtde", ftInteger, "#,##0");
    kv::CalculadoDocumento(QueryNFIDev, "qtde_restante", ftFloat);
    kv::CalculadoDocumento(QueryNFIDev, "proref", ftString);
    kv::CalculadoDocumento(QueryNFIDev, "preco", ftFloat, "#,##0.00");
    kv::CalculadoDocumento(QueryNFIDev, "temlote", ftString);
    kv::CalculadoDocumento(QueryNfiLoteDev, "lotedes", ftString);
    kv::CalculadoDocumento(QueryNfiLoteDev, "qtde", ftFloat, "#,##0");
    kv::CalculadoDocumento(QueryNfiLoteDev, "qtde_restante", ftFloat, "#,##0");

    DBGridNFIDev = new TDBGrid(TabSheet2);
    DBGridNFIDev->SetName(QStringLiteral("DBGridNFIDev"));
    DBGridNFIDev->SetDataSource(&DsNFIDev);
    DBGridNFIDev->setGeometry(4, 4, 884, 330);
    // The sixth column is what remains: Enter there posts the row.
    const char *const colunas[][2] = {{"nfiprocod", "Código"},
                                      {"proref", "Ref"},
                                      {"Des", "Produto"},
                                      {"nfiuvedes", "Embalagem"},
                                      {"qtde", "Qt.Total"},
                                      {"qtde_restante", "Qt.Disp.p/Devol"},
                                      {"nfiqtde", "Qt.Devolver"},
                                      {"nfiqtdedevolpend", "Qt.Avariada"},
                                      {"nfiqtdedevolreprocesso", "Qt.Reprocesso"},
                                      {"preco", "Vl.Devolver"},
                                      {"nficfopcod", "CFOP"},
                                      {"nficstcod", "CST"}};
    for (const auto &c : colunas)
        DBGridNFIDev->AddColumn(QLatin1String(c[0]))->Title()->SetCaption(QString::fromUtf8(c[1]));
    GroupBoxNFILotes = new TGroupBox(TabSheet2, QStringLiteral("Lotes usados"));
    GroupBoxNFILotes->SetName(QStringLiteral("GroupBoxNFILotes"));
    GroupBoxNFILotes->setGeometry(4, 338, 884, 176);
    DBGridNfiLotes = new TDBGrid(GroupBoxNFILotes);
    DBGridNfiLotes->SetName(QStringLiteral("DBGridNfiLotes"));
    DBGridNfiLotes->SetDataSource(&DsNfiLoteDev);
    DBGridNfiLotes->setGeometry(4, 18, 876, 154);
    const char *const colunasLote[][2] = {{"nfilotelotecod", "Cód.Lote"},        {"lotedes", "Lote"},
                                          {"qtde", "Qtde"},                      {"qtde_restante", "Qt.Disp.p/Devol"},
                                          {"nfiloteqtde", "Qt.Devolver"},        {"nfiloteqtdedevolpend", "Qt.Avariada"}};
    for (const auto &c : colunasLote)
        DBGridNfiLotes->AddColumn(QLatin1String(c[0]))->Title()->SetCaption(QString::fromUtf8(c[1]));

    QueryNFIDev.OnCalcFields = [this](TDataSet *d) {
        const auto campo = [d](const char *c) { return d->FieldByName(QLatin1String(c)); };
        // v holds, in order, the description, the sold quantity, the remaining quantity, the
        // reference and the unit value. Each recalculation of a row runs this query and the
        // batch-existence query.
        const QVariantList v = itemSuperior(campo("nfiprocod")->AsInteger(), campo("nfiuvecod")->AsInteger());
        campo("Des")->SetValue(v.value(0));
        // A fractional sale quantity shows rounded to a whole number.
        campo("qtde")->SetValue(decimal(v.value(1)).toInt(kv::Rounding::HalfEven));
        campo("qtde_restante")->SetValue(v.value(2));
        campo("proref")->SetValue(v.value(3));
        // Value of the typed quantity at the sale's unit value. Example: 3 units at 12.50 give
        // 37.50; an untyped quantity gives 0.
        campo("preco")->SetAsDecimal(decimal(v.value(4)).multiply(valorCampo(d, "nfiqtde")));
        // 'S' when the sale has batch rows for this product and packaging, otherwise 'N'.
        campo("temlote")->SetValue(
            RetornaValor(QStringLiteral("select case when exists (select 1 from nfilote where nfilotenfcod = :0 and "
                                        "nfiloteprocod = :1 and nfiloteuvecod = :2) then 'S' else 'N' end"),
                         QVariantList{m_superior, campo("nfiprocod")->AsInteger(), campo("nfiuvecod")->AsInteger()}));
    };
    QueryNfiLoteDev.OnCalcFields = [this](TDataSet *d) {
        const auto campo = [d](const char *c) { return d->FieldByName(QLatin1String(c)); };
        // v holds the sold batch quantity, the batch description and what remains of the batch.
        const QVariantList v = loteSuperior(campo("nfiloteprocod")->AsInteger(), campo("nfiloteuvecod")->AsInteger(),
                                            campo("nfilotelotecod")->AsInteger());
        campo("qtde")->SetValue(v.value(0));
        campo("lotedes")->SetValue(v.value(1));
        campo("qtde_restante")->SetValue(v.value(2));
    };

    // The return CFOP of a typed quantity, then the row checks. Each
    // damaged and reprocessing quantity is held against the returned one on
    // its own, not their sum.
    QueryNFIDev.BeforePost = [this](TDataSet *d) {
        // Rows appended by CarregaDevolucao carry their CFOP and quantity already and skip every
        // check here.
        if (m_montando)
            return;
        const int produto = d->FieldByName(QStringLiteral("nfiprocod"))->AsInteger();
        const int embalagem = d->FieldByName(QStringLiteral("nfiuvecod"))->AsInteger();
        // The CFOP is looked up only when a quantity is typed. A zero CFOP clears the field, shows
        // the registered message and stops the Post with Abort.
        if (!d->FieldByName(QStringLiteral("nfiqtde"))->IsNull()) {
            const int cfop = kv::CfopDevolucao(DBEditOPNFCod->Text().trimmed().toInt(), m_superior,
                                               m_empresaSuperior, produto, embalagem);
            if (cfop == 0) {
                d->FieldByName(QStringLiteral("nficfopcod"))->Clear();
                Mensagem(kv::MensagemCfopDevolucao(), 8);
                Abort();
            }
            d->FieldByName(QStringLiteral("nficfopcod"))->SetValue(cfop);
        }
        const Decimal qtde = valorCampo(d, "nfiqtde");
        // The remaining quantity is read again from the database at post time, so returns saved
        // elsewhere since the grid was built count. Example: 10 sold and 4 returned by a return
        // that is not cancelled leave 6, so typing 7 is refused.
        if (qtde > decimal(itemSuperior(produto, embalagem).value(2)))
            recusaLinha(DBGridNFIDev, "nfiqtde", "Não se pode devolver mais do que a quantidade restante a ser devolvida.");
        // Example: returned 5, damaged 4 and reprocessing 3 all pass, even though 4 + 3 is more
        // than 5.
        if (valorCampo(d, "nfiqtdedevolpend") > qtde)
            recusaLinha(DBGridNFIDev, "nfiqtdedevolpend",
                        "A Quantidade devolvida pendente não pode ser maior que a quantidade devolvida.");
        if (valorCampo(d, "nfiqtdedevolreprocesso") > qtde)
            recusaLinha(DBGridNFIDev, "nfiqtdedevolreprocesso",
                        "A Quantidade devolvida para Reprocesso não pode ser maior que a quantidade devolvida.");
    };
    QueryNfiLoteDev.BeforePost = [this](TDataSet *d) {
        if (m_montando)
            return;
        const Decimal qtde = valorCampo(d, "nfiloteqtde");
        // The batch's remaining quantity is likewise read fresh: the sold batch quantity minus
        // what returns that are not cancelled took of that batch.
        if (qtde > decimal(loteSuperior(d->FieldByName(QStringLiteral("nfiloteprocod"))->AsInteger(),
                                        d->FieldByName(QStringLiteral("nfiloteuvecod"))->AsInteger(),
                                        d->FieldByName(QStringLiteral("nfilotelotecod"))->AsInteger())
                                .value(2)))
            recusaLinha(DBGridNfiLotes, "nfiloteqtde", "Não se pode devolver mais do que a quantidade restante.");
        // The damaged quantity of a batch may not exceed the batch's returned quantity.
        if (valorCampo(d, "nfiloteqtdedevolpend") > qtde)
            recusaLinha(DBGridNfiLotes, "nfiloteqtdedevolpend",
                        "A quantidade devolvida pendente não se pode ser maior que a quantidade devolvida.");
    };
    // The rows are the sale's: the user never adds or removes one.
    for (TQuery *q : {&QueryNFIDev, &QueryNfiLoteDev})
        q->BeforeInsert = q->BeforeDelete = [this](TDataSet *) {
            // Only code that sets m_montando may append or delete rows. Abort stops the user's
            // insert or delete.
            if (!m_montando)
                Abort();
        };
    // The batch grid shows the current item's batches.
    QueryNfiLoteDev.OnFilterRecord = [this](TDataSet *d, bool &aceita) {
        // A batch row is accepted only when it matches the current item's product and packaging.
        // With no open or empty item grid, every batch row is hidden.
        aceita = QueryNFIDev.Active() && !QueryNFIDev.IsEmpty()
                 && d->FieldByName(QStringLiteral("nfiloteprocod"))->AsInteger()
                        == QueryNFIDev.FieldByName(QStringLiteral("nfiprocod"))->AsInteger()
                 && d->FieldByName(QStringLiteral("nfiloteuvecod"))->AsInteger()
                        == QueryNFIDev.FieldByName(QStringLiteral("nfiuvecod"))->AsInteger();
    };
    DBGridNFIDev->OnKeyPress = [this](TObject *, QChar &k) {
        // Enter posts the row only while it is being edited or inserted, so BeforePost runs its
        // checks at that moment.
        if (k == QChar(13) && DBGridNFIDev->SelectedIndex() == 5
            && (QueryNFIDev.State() == dsEdit || QueryNFIDev.State() == dsInsert))
            QueryNFIDev.Post();
    };
    // Moving to another item refilters its batches, and each posted item row updates the total in
    // the status bar.
    QueryNFIDev.AfterScroll = [this](TDataSet *) { filtraLotes(); };
    QueryNFIDev.AfterPost = [this](TDataSet *) { AtualizaTotal(); };

    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbImprimir->OnClick = [this](TObject *s) { tbImprimirClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    PageControl1->OnChange = [this](TObject *) { PageControl1Change(); };
    kv::GuardaDocumentoDigitado(
        this, PageControl1, [this] { return Inserindo(); }, [this] { tbGravarClick(tbGravar); }, [this] { limpa(); });
    // Reads the user's privileges before botoes uses them to enable the toolbar.
    VerificaPrivilegios(PodeIncluir, PodeAlterar, PodeExcluir);
    PageControl1->SetActivePageIndex(0);
    GroupBoxNFILotes->setVisible(false);
    botoes();
    // Starts in the state with nothing loaded: the first tab shown, the batch box hidden, and the
    // key fields closed.
    atualizaChave(false);
}

TFormDevNF::~TFormDevNF()
{
    if (FormDevNF == this)
        FormDevNF = nullptr;
}

QVariantList TFormDevNF::itemSuperior(int produto, int embalagem) const
{
    // Remaining quantity = nfiqtde minus the sum of the items of returns with nfsta not 'EX' whose
    // nfdevolnfcod is this sale, matched by product and packaging. Example: sold 10, with a return
    // of 3 (active) and one of 2 ('EX'), leaves 7. Callers read columns with value(n), so a column
    // that is missing reads as an invalid QVariant.
    return RetornaValor(QString::fromUtf8(kItemSuperior),
                        QVariantList{m_superior, m_empresaSuperior, produto, embalagem})
        .toList();
}

QVariantList TFormDevNF::loteSuperior(int produto, int embalagem, int lote) const
{
    // The same calculation per batch, matched by product, packaging and batch, without the company
    // filter.
    return RetornaValor(QString::fromUtf8(kLoteSuperior), QVariantList{m_superior, produto, embalagem, lote}).toList();
}

QString TFormDevNF::sqlOperacao(bool busca) const
{
    // The status and type come from the database, never from typing.
    const QString status = QStringLiteral(" ('") + QString(m_statusVenda).remove(QLatin1Char('\'')) + QStringLiteral("') ");
    // Allowed operation types depend on the sale's type. 'BO' allows only 'DB'; 'DF' or 'AR' allow
    // only 'SR'; any other type allows 'DC', 'DO', 'SR' and 'RM'.
    const QString tipos = m_tipoVenda == QLatin1String("BO") ? QStringLiteral(" ('DB') ")
                          : m_tipoVenda == QLatin1String("DF") || m_tipoVenda == QLatin1String("AR")
                              ? QStringLiteral(" ('SR') ")
                              : QStringLiteral(" ('DC','DO','SR','RM' ) ");
    // With busca false, :0 is an operation code and the query checks that code: used by the
    // lookup's type 1 and by the save. Otherwise :0 is a pattern matched against the description
    // with the status appended. Both forms require an entry operation ('E') that is not inactive,
    // with the sale's status. Quotes are removed from the status before it is spliced into the
    // literal; status V gives " ('V') ".
    if (!busca)
        return QStringLiteral("select Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as varchar(254)) as "
                              "Descrição from opnf where (opnfcod = :0) and opnfsit <> 'I' and (opnfnat = 'E') and "
                              "opnfsta in ")
               + status + QStringLiteral("  and (opnftopnfcod in ") + tipos + QStringLiteral(" )");
    return QStringLiteral("select opnfcod,Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as varchar(254)) as "
                          "Descrição from opnf where (opnfnat = 'E') and opnfsit <> 'I' and  opnfsta in ")
           + status + QStringLiteral(" and (opnftopnfcod in ") + tipos
           + QStringLiteral(" ) and (Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as varchar(254)) like "
                            ":0) order by Descrição");
}

void TFormDevNF::botoes()
{
    const bool novo = Inserindo();
    // novo means a return is being typed, and Nota > 0 means a saved return is shown.
    kv::HabilitaBarraPadrao(this, novo, Nota > 0, PodeIncluir, PodeAlterar, PodeExcluir);
    tbImprimir->SetEnabled(!novo && Nota > 0);
    // Delete needs a saved return on screen that is not cancelled and the delete privilege, and it
    // is never offered while typing.
    tbExcluir->SetEnabled(!novo && Nota > 0 && !m_cancelada && PodeExcluir);
    bbOpnf->SetEnabled(novo);
    bbTDVNF->SetEnabled(novo);
    // The operation and the reason are fixed once a return is saved or shown.
    DBEditOPNFCod->SetReadOnly(!novo);
    DBEditTDVNFCod->SetReadOnly(!novo);
    kv::ModoGradeDocumento(DBGridNFIDev, novo, 4);
    kv::ModoGradeDocumento(DBGridNfiLotes, novo, 2);
    Mobs2->SetReadOnly(!novo || m_cancelada);
    // Only the quantities are typed: the sale's own columns, what remains
    // of it, its value and the CFOP and CST the save sets stay as built.
    for (int c = 0; c < DBGridNFIDev->ColumnCount(); ++c)
        DBGridNFIDev->Columns(c)->SetReadOnly(c < 6 || c > 8);
    // Only the batch columns from the fifth on can be typed: the returned quantity and the damaged
    // quantity.
    for (int c = 0; c < DBGridNfiLotes->ColumnCount(); ++c)
        DBGridNfiLotes->Columns(c)->SetReadOnly(c < 4);
}

// The customer's number, series and key are typed only for an operation
// issued by others, while a return is typed; leaving the field also asks
// for a sale that is not managerial.
void TFormDevNF::atualizaChave(bool saida)
{
    const int operacao = DBEditOPNFCod->Text().trimmed().toInt();
    // Only issue type 'T' opens the fields. An empty or non-numeric code gives 0 and skips the
    // query.
    const bool terceiros =
        operacao > 0
        && RetornaValor(QStringLiteral("select opnftipoemissaonf from opnf where opnfcod = :0"), operacao).toString()
               == QLatin1String("T");
    // On a change, the sale's status is not consulted. On exit, a sale with status 'G' keeps the
    // fields closed even for a 'T' operation.
    const bool digitavel = terceiros && Inserindo() && (!saida || m_statusVenda != QLatin1String("G"));
    LabelChave->SetEnabled(digitavel);
    for (TEdit *e : {EditChave, DBEdit7, DBEdit8}) {
        e->SetReadOnly(!digitavel);
        e->SetColor(digitavel ? clWindow : clBtnFace);
    }
}

void TFormDevNF::PageControl1Change()
{
    // The items tab stays unreachable until an operation is typed, since the row checks need it to
    // find the return CFOP.
    if (!DBEditOPNFCod->Text().trimmed().isEmpty())
        return;
    PageControl1->SetActivePageIndex(0);
    Mensagem(QStringLiteral("Informe a Operação para prosseguir."), 8);
}

void TFormDevNF::filtraLotes()
{
    // Skipped while code walks the grids, so each scroll of that walk does not refilter.
    if (m_montando || !QueryNfiLoteDev.Active())
        return;
    QueryNfiLoteDev.SetFiltered(true);
    QueryNfiLoteDev.ApplyFilter();
    // The batch box shows only when the current item has batches.
    GroupBoxNFILotes->setVisible(!QueryNfiLoteDev.IsEmpty());
}

// "Total: " and the value of the returned quantities at the sale's unit values.
void TFormDevNF::AtualizaTotal()
{
    if (m_montando || !QueryNFIDev.Active())
        return;
    // The current item's key is saved so the row can be found again after the walk below moves to
    // the end.
    Decimal total;
    const QVariant produto = QueryNFIDev.IsEmpty() ? QVariant() : QueryNFIDev.FieldByName(QStringLiteral("nfiprocod"))->Value();
    const QVariant embalagem =
        QueryNFIDev.IsEmpty() ? QVariant() : QueryNFIDev.FieldByName(QStringLiteral("nfiuvecod"))->Value();
    // m_montando keeps AfterScroll from refiltering batches on each row of the walk.
    m_montando = true;
    for (QueryNFIDev.First(); !QueryNFIDev.Eof(); QueryNFIDev.Next())
        total += QueryNFIDev.FieldByName(QStringLiteral("preco"))->AsDecimal();
    // The key is valid only when the grid had a row, so an empty grid skips the Locate.
    if (produto.isValid())
        QueryNFIDev.Locate(QStringLiteral("nfiprocod;nfiuvecod"), QVariant(QVariantList{produto, embalagem}));
    m_montando = false;
    filtraLotes();
    StatusBar1->Panels(2)->SetText(QStringLiteral("Total: ") + total.format(u"#,##0.00"));
}

// Nothing of a sale or a return stays on the screen.
void TFormDevNF::limpa()
{
    // m_inserindo is cleared first, so botoes and atualizaChave at the end leave everything
    // read-only.
    m_inserindo = false;
    m_cancelada = false;
    Nota = 0;
    m_superior = m_empresaSuperior = 0;
    m_statusVenda.clear();
    m_tipoVenda.clear();
    for (TEdit *e : {EditVendaNum, EditVendaSerie, EditVendaParcod, EditVendaPardes, EditVendaVl, EditVendaTipo,
                     EditVendaSta, EditParcod, EditPardes, DBEdit7, DBEdit8, EditSta, EditCadHorario, DBEditOPNFCod,
                     EditOPNFDes, EditChave, DBEditTDVNFCod, EditTDVNFDes, EditTDVNFPenalidade})
        e->SetText(QString());
    Mobs->SetText(QString());
    Mobs2->SetText(QString());
    // Closing both grids also makes filtraLotes and AtualizaTotal return early until a grid is
    // opened again.
    QueryNFIDev.Close();
    QueryNfiLoteDev.Close();
    GroupBoxNFILotes->setVisible(false);
    StatusBar1->Panels(2)->SetText(QString());
    PageControl1->SetActivePageIndex(0);
    botoes();
    atualizaChave(false);
}

void TFormDevNF::AbreNotas(QChar modo)
{
    // Modo 'N' picks a sale for a new return and 'L' picks a saved return. The extra join is given
    // to the chooser's query.
    TFormLNF chooser;
    chooser.Modo = modo;
    chooser.JuncaoAdicional = QString::fromLatin1(kv::kJuncaoNFeDevolucao);
    if (chooser.ShowModal() != mrOk)
        return;
    // Only a confirmed choice reaches here; closing the chooser another way leaves the screen as
    // it was.
    const int nota = chooser.QueryNF.FieldByName(QStringLiteral("nfcod"))->AsInteger();
    if (modo == QLatin1Char('L')) {
        // The upper group shows the return itself.
        kv::ComAviso([&] { MostraDevolucao(nota, nota); });
        return;
    }
    // Choice 0 is a total return: every item and batch starts at the quantity that remains of it.
    const bool total = chooser.RGDev->ItemIndex() == 0;
    kv::ComAviso([&] { CarregaDevolucao(nota, total); });
}

void TFormDevNF::tbNovoClick(TObject *)
{
    AbreNotas(QLatin1Char('N'));
}

void TFormDevNF::tbBuscarClick(TObject *)
{
    AbreNotas(QLatin1Char('L'));
}

void TFormDevNF::CarregaDevolucao(int venda, bool total)
{
    // Whatever was on screen is cleared before the sale is read, even when the sale is then not
    // found.
    limpa();
    const QVariantList v =
        RetornaValor(QStringLiteral("Select nfnum, nfserie, nfparcod, pardes, nfvl, opnftopnfcod, opnfsta, opnfesp, "
                                    "nfempparcod, nfsta, nfdtemi from nf join par on parcod = nfparcod join opnf on "
                                    "opnfcod = nfopnfcod where nfcod = :0"),
                     venda)
            .toList();
    // The sale is taken as missing when its company reads as 0 or less, which a missing row also
    // gives.
    if (v.value(8).toInt() <= 0)
        throw Exception(QStringLiteral("Nota fiscal de venda não encontrada."));
    m_superior = venda;
    m_empresaSuperior = v.value(8).toInt();
    m_tipoVenda = v.value(5).toString().trimmed();
    // Only the first two characters of the operation's status are kept, trimmed, and compared
    // later with the return operation's status.
    m_statusVenda = v.value(6).toString().left(2).trimmed();
    EditVendaNum->SetText(v.value(0).toString());
    EditVendaSerie->SetText(v.value(1).toString());
    EditVendaParcod->SetText(v.value(2).toString());
    EditVendaPardes->SetText(v.value(3).toString());
    EditVendaVl->SetText(decimal(v.value(4)).format(u"#,##0.00"));
    EditVendaTipo->SetText(m_tipoVenda);
    EditVendaSta->SetText(m_statusVenda);

    // A fiscal coupon comes back to the company itself.
    const bool cupom = v.value(7).toString().trimmed() == QLatin1String("CF");
    // With species 'CF', the return's partner is the sale's company and not the sale's customer.
    const int parceiro = cupom ? m_empresaSuperior : v.value(2).toInt();
    EditParcod->SetText(QString::number(parceiro));
    EditPardes->SetText(RetornaValor(QStringLiteral("select pardes from par where parcod=:0"), parceiro).toString());
    EditSta->SetText(v.value(9).toString());
    EditCadHorario->SetText(DataHoraServidor().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    const QString data = v.value(10).toDate().toString(QStringLiteral("dd/MM/yyyy"));
    // For a coupon, the PDV shown is the second to fourth characters of the sale's series.
    Mobs->SetText(cupom ? QStringLiteral(" Nota de Devolução referente ao Cupom Fiscal: ") + v.value(0).toString()
                              + QStringLiteral(" PDV:") + v.value(1).toString().mid(1, 3) + QStringLiteral(" De:") + data
                        : QStringLiteral(" Nota de Devolução referente à nota: ") + v.value(0).toString()
                              + QStringLiteral(" Serie:") + v.value(1).toString() + QStringLiteral(" De:") + data);
    // From here on the screen is typing a return: botoes opens the quantity columns and the reason
    // and operation fields.
    m_inserindo = true;
    botoes();

    // The destructor runs on every exit from the method, including a refusal in the loop below. It
    // clears m_montando, returns to the first item, filters its batches and updates the total,
    // keeping the rows appended so far.
    struct Fim {
        TFormDevNF *f;
        ~Fim()
        {
            f->m_montando = false;
            f->QueryNFIDev.First();
            f->filtraLotes();
            f->AtualizaTotal();
        }
    } fim{this};
    // Set before the grids open, so BeforeInsert allows Append, BeforePost skips its checks, and
    // AfterScroll does not filter.
    m_montando = true;
    // The filter is off while batches are appended, so every batch row posts regardless of the
    // current item.
    QueryNfiLoteDev.SetFiltered(false);
    kv::AbreComValores(QueryNFIDev, QueryNFIDev.SQL.Text(), {0});
    kv::AbreComValores(QueryNfiLoteDev, QueryNfiLoteDev.SQL.Text(), {0});
    const auto itens = AbreConsulta(QStringLiteral("select nfiprocod, nfiuvecod, nfiuvedes, nficstcod from nfi "
                                                       "where nfinfcod = :0 Order by nfiprocod"),
                                        venda);
    for (; !itens->Eof(); itens->Next()) {
        const int produto = itens->FieldByName(QStringLiteral("nfiprocod"))->AsInteger();
        const int embalagem = itens->FieldByName(QStringLiteral("nfiuvecod"))->AsInteger();
        const QString cst = itens->FieldByName(QStringLiteral("nficstcod"))->AsString().trimmed();
        QueryNFIDev.Append();
        QueryNFIDev.FieldByName(QStringLiteral("nfiprocod"))->SetValue(produto);
        QueryNFIDev.FieldByName(QStringLiteral("nfiuvecod"))->SetValue(embalagem);
        QueryNFIDev.FieldByName(QStringLiteral("nfiuvedes"))->SetValue(itens->FieldByName(QStringLiteral("nfiuvedes"))->Value());
        // A blank CST on the sale item is saved as "000".
        QueryNFIDev.FieldByName(QStringLiteral("nficstcod"))->SetValue(cst.isEmpty() ? QStringLiteral("000") : cst);
        QueryNFIDev.FieldByName(QStringLiteral("nfiqtdedevolpend"))->SetAsDecimal(Decimal());
        QueryNFIDev.FieldByName(QStringLiteral("nfiqtdedevolreprocesso"))->SetAsDecimal(Decimal());
        if (total) {
            // No operation is chosen yet: the sale CFOP's registered return CFOP.
            const int cfop = kv::CfopDevolucao(DBEditOPNFCod->Text().trimmed().toInt(), venda, m_empresaSuperior,
                                               produto, embalagem);
            // Missing one item's return CFOP cancels that row and stops the whole load, so no
            // remaining quantity is filled for later items.
            if (cfop == 0) {
                QueryNFIDev.Cancel();
                Mensagem(kv::MensagemCfopDevolucao(), 8);
                Abort();
            }
            QueryNFIDev.FieldByName(QStringLiteral("nficfopcod"))->SetValue(cfop);
            // The quantity is set to what remains of the item, 0 when it has been fully returned.
            QueryNFIDev.FieldByName(QStringLiteral("nfiqtde"))
                ->SetAsDecimal(decimal(itemSuperior(produto, embalagem).value(2)));
        }
        QueryNFIDev.Post();
    }
    // Batch rows follow the sale's batches ordered by batch code, one per product, packaging and
    // batch.
    const auto lotes = AbreConsulta(QStringLiteral("select nfiloteprocod, nfiloteuvecod, nfilotelotecod from "
                                                       "nfilote where nfilotenfcod = :0 Order by nfilotelotecod"),
                                        venda);
    for (; !lotes->Eof(); lotes->Next()) {
        QueryNfiLoteDev.Append();
        for (const char *c : {"nfiloteprocod", "nfiloteuvecod", "nfilotelotecod"})
            QueryNfiLoteDev.FieldByName(QLatin1String(c))->SetValue(lotes->FieldByName(QLatin1String(c))->Value());
        QueryNfiLoteDev.FieldByName(QStringLiteral("nfiloteqtdedevolpend"))->SetAsDecimal(Decimal());
        // On a total return, each batch also starts at its remaining quantity. On a partial
        // return, the batch quantity stays null until it is typed.
        if (total)
            QueryNfiLoteDev.FieldByName(QStringLiteral("nfiloteqtde"))
                ->SetAsDecimal(decimal(loteSuperior(lotes->FieldByName(QStringLiteral("nfiloteprocod"))->AsInteger(),
                                                    lotes->FieldByName(QStringLiteral("nfiloteuvecod"))->AsInteger(),
                                                    lotes->FieldByName(QStringLiteral("nfilotelotecod"))->AsInteger())
                                           .value(2)));
        QueryNfiLoteDev.Post();
    }
}

void TFormDevNF::MostraDevolucao(int nota, int superior)
{
    limpa();
    // superior is the code of the invoice the sale group shows: the sale after a save, or the
    // return itself when the return is opened from the search.
    const QVariantList s =
        RetornaValor(QStringLiteral("select nfnum, nfserie, nfparcod, pardes, nfvl, opnftopnfcod, opnfsta, "
                                    "nfempparcod from nf join par on parcod = nfparcod join opnf on opnfcod = "
                                    "nfopnfcod where nfcod = :0"),
                     superior)
            .toList();
    m_superior = superior;
    m_empresaSuperior = s.value(7).toInt();
    m_tipoVenda = s.value(5).toString().trimmed();
    m_statusVenda = s.value(6).toString().left(2).trimmed();
    EditVendaNum->SetText(s.value(0).toString());
    EditVendaSerie->SetText(s.value(1).toString());
    EditVendaParcod->SetText(s.value(2).toString());
    EditVendaPardes->SetText(s.value(3).toString());
    EditVendaVl->SetText(decimal(s.value(4)).format(u"#,##0.00"));
    EditVendaTipo->SetText(m_tipoVenda);
    EditVendaSta->SetText(m_statusVenda);

    const QVariantList d =
        RetornaValor(QStringLiteral("select nfparcod, (select pardes from par where parcod = nfparcod), nfnum, "
                                    "nfserie, nfsta, nfcadhorario, nfopnfcod, (select opnfdes from opnf where opnfcod "
                                    "= nfopnfcod), nfmotivdevolnfcod, (select tdvnf_descricao from tdvnf where "
                                    "tdvnf_id = nfmotivdevolnfcod), (select tdvnf_penalidade from tdvnf where "
                                    "tdvnf_id = nfmotivdevolnfcod), nfobs, (select nfechave from nfe where nfenfcod "
                                    "= nfcod) from nf where nfcod = :0"),
                     nota)
            .toList();
    // Nota > 0 makes botoes offer print and, unless cancelled, delete.
    Nota = nota;
    // Only status 'EX' counts as cancelled, which disables delete and the typed observation.
    m_cancelada = d.value(4).toString() == QLatin1String("EX");
    EditParcod->SetText(d.value(0).toString());
    EditPardes->SetText(d.value(1).toString());
    DBEdit7->SetText(d.value(2).toString());
    DBEdit8->SetText(d.value(3).toString());
    EditSta->SetText(d.value(4).toString());
    EditCadHorario->SetText(d.value(5).toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    DBEditOPNFCod->SetText(d.value(6).toString());
    EditOPNFDes->SetText(d.value(7).toString());
    DBEditTDVNFCod->SetText(d.value(8).toString());
    EditTDVNFDes->SetText(d.value(9).toString());
    EditTDVNFPenalidade->SetText(d.value(10).toString());
    Mobs->SetText(d.value(11).toString());
    EditChave->SetText(d.value(12).toString());

    // The grids open with the return's code, so they show the saved rows. m_montando keeps the
    // batch filter and the total from running until both are open.
    m_montando = true;
    QueryNfiLoteDev.SetFiltered(false);
    kv::AbreComValores(QueryNFIDev, QueryNFIDev.SQL.Text(), {nota});
    kv::AbreComValores(QueryNfiLoteDev, QueryNfiLoteDev.SQL.Text(), {nota});
    m_montando = false;
    QueryNFIDev.First();
    filtraLotes();
    AtualizaTotal();
    botoes();
    atualizaChave(false);
}

void TFormDevNF::ValidarNF()
{
    const int numero = DBEdit7->Text().trimmed().toInt();
    // The duplicate check uses the logged company, the typed number and series, and the customer
    // on screen.
    if (kv::NotaDevolucaoCadastrada(CodigoEmpresa, numero, DBEdit8->Text().trimmed(),
                                    EditParcod->Text().trimmed().toInt())) {
        Mensagem(QStringLiteral("Nota fiscal já cadastrada."), 8);
        Abort();
    }
}

kv::Devolucao TFormDevNF::DevolucaoDaTela()
{
    kv::Devolucao d;
    d.venda = m_superior;
    d.operacao = DBEditOPNFCod->Text().trimmed().toInt();
    d.motivo = DBEditTDVNFCod->Text().trimmed().toInt();
    // The customer's own number, where typed: a text that is no whole number
    // is refused naming the field, never saved as invoice 0.
    d.numero = kv::InteiroDoControle(DBEdit7, QStringLiteral("Número")).value_or(0);
    d.serie = DBEdit8->Text().trimmed();
    d.chave = EditChave->Text();
    // The generated reference alone when nothing is typed, otherwise the reference, a space and
    // the typed text.
    d.observacao = Mobs2->Text().isEmpty() ? Mobs->Text() : Mobs->Text() + QLatin1Char(' ') + Mobs2->Text();
    TQuery &itens = QueryNFIDev;
    TQuery &lotes = QueryNfiLoteDev;
    // Without an open item grid, the return has no items, and the save then refuses it for lack of
    // a returned quantity.
    if (!itens.Active())
        return d;
    // The user's filter state is restored after the walk, and unfiltered access is needed here to
    // see every batch.
    const bool filtrado = lotes.Filtered();
    m_montando = true;
    lotes.SetFiltered(false);
    for (itens.First(); !itens.Eof(); itens.Next()) {
        kv::ItemDevolvido i;
        i.produto = itens.FieldByName(QStringLiteral("nfiprocod"))->AsInteger();
        i.embalagem = itens.FieldByName(QStringLiteral("nfiuvecod"))->AsInteger();
        i.qtde = valorCampo(&itens, "nfiqtde");
        i.avaria = valorCampo(&itens, "nfiqtdedevolpend");
        i.reprocesso = valorCampo(&itens, "nfiqtdedevolreprocesso");
        i.cfop = itens.FieldByName(QStringLiteral("nficfopcod"))->AsInteger();
        // Every batch row is scanned for each item, so an item without batches gets an empty list.
        // A null batch quantity reads as zero.
        for (lotes.First(); !lotes.Eof(); lotes.Next())
            if (lotes.FieldByName(QStringLiteral("nfiloteprocod"))->AsInteger() == i.produto
                && lotes.FieldByName(QStringLiteral("nfiloteuvecod"))->AsInteger() == i.embalagem)
                i.lotes.append({lotes.FieldByName(QStringLiteral("nfilotelotecod"))->AsInteger(),
                                valorCampo(&lotes, "nfiloteqtde"), valorCampo(&lotes, "nfiloteqtdedevolpend")});
        d.itens.append(i);
    }
    // Returns the item grid to its first row so the screen shows it after the walk.
    itens.First();
    lotes.SetFiltered(filtrado);
    m_montando = false;
    filtraLotes();
    return d;
}

void TFormDevNF::tbGravarClick(TObject *)
{
    if (!Inserindo())
        return;
    // Stays 0 when any check refuses or the save throws, so nothing is reloaded or settled
    // afterwards.
    int gravada = 0;
    kv::ComAviso(
        [&] {
            // Rows still in edit are posted first, so their BeforePost checks run before the
            // screen is read.
            for (TQuery *q : {&QueryNFIDev, &QueryNfiLoteDev})
                if (q->State() == dsInsert || q->State() == dsEdit)
                    q->Post();
            PageControl1->SetActivePageIndex(0);
            ValidarEdit::EditNaoVazioMaiorQueZero(DBEditOPNFCod,
                                                  QStringLiteral("Informe a operação da nota fiscal de devolução."),
                                                  true);
            ValidarEdit::EditNaoVazioMaiorQueZero(DBEditTDVNFCod, QStringLiteral("Informe o Motivo da Devolução"),
                                                  true);
            // A code typed and never left is checked here: only an operation
            // the lookup offers, and a reason on record, can be saved.
            const auto confere = [](TEdit *e, const QString &sql, const char *campo) {
                // A code the lookup would not offer is refused, focusing its field. For the
                // operation, this is the same query the lookup uses to validate a typed code.
                if (!ExisteRegistro(sql, e->Text().trimmed()))
                    throw TExcecaoEdit(QStringLiteral("Código \"%1\" inexistente!").arg(QLatin1String(campo)), e,
                                       true);
            };
            confere(DBEditOPNFCod, sqlOperacao(false), "nfopnfcod");
            confere(DBEditTDVNFCod, QStringLiteral("select tdvnf_id from tdvnf where tdvnf_id =:0"),
                    "nfmotivdevolnfcod");
            const kv::Devolucao d = DevolucaoDaTela();
            // At least one item needs a returned quantity above zero. Zero and untyped quantities
            // do not count.
            if (std::none_of(d.itens.cbegin(), d.itens.cend(),
                             [](const kv::ItemDevolvido &i) { return i.qtde > Decimal(); }))
                throw Exception(QStringLiteral("Informe a qtde devolvida do(s) produto(s)."));
            const QString recusa = kv::RecusaOperacaoDevolucao(d.venda, d.operacao);
            if (!recusa.isEmpty())
                throw Exception(recusa);
            // Reads the operation's status, species and damaged-stock flag, in that order.
            const QVariantList op =
                RetornaValor(QStringLiteral("Select opnfsta,opnfesp,opnfestpend from opnf where opnfcod = :0"),
                             d.operacao)
                    .toList();
            // Example: sale status 'V' with an operation of status 'D' asks for confirmation, and
            // any answer other than Yes stops the save.
            if (op.value(0).toString().left(2).trimmed() != m_statusVenda
                && Mensagem(QStringLiteral("Esta operação não é correspondente com a operação da nota de venda.\r\n"
                                           "Deseja continuar mesmo assim?"),
                            16)
                       != mrYes)
                Abort();
            // The warning about damaged stock is shown only and does not stop the save.
            if (op.value(2).toString() == QLatin1String("S"))
                Mensagem(QStringLiteral("Foi selecionado uma operação que trata avaria.\r\nTodos os produtos serão "
                                        "laçados com o estoque \"Pendente\"."),
                         8);
            // Every check above has passed at this point. GravaDevolucao's own checks can still
            // throw, and then nothing is written.
            gravada = kv::GravaDevolucao(d).nfcod;
        },
        PageControl1);
    // gravada stays 0 when any step in the block above threw or aborted.
    if (gravada <= 0)
        return;
    // Reloads the saved return with the sale in the upper group, which also ends typing mode.
    MostraDevolucao(gravada, m_superior);
    // Stock blocked by the return is settled after the commit; the return
    // stays saved whatever this says.
    kv::ComAviso([] { ExecutaSQL(QStringLiteral("select f_tratar_bloqueada(:0)"), CodigoEmpresa); });
}

void TFormDevNF::tbExcluirClick(TObject *)
{
    if (Nota <= 0)
        return;
    // The status is read from the database at the moment of deletion, not from the screen, so a
    // cancellation from another window is caught.
    const QVariantList n = RetornaValor(QStringLiteral("select nfsta, nfdevolnfcod, nfvl from nf where nfcod = :0 "),
                                        Nota)
                               .toList();
    // The same refusal CancelaDevolucao raises, shown here before any credit check or question.
    if (n.value(0).toString() == QLatin1String("EX")) {
        Mensagem(QStringLiteral("Esta nota fical já está cancelada"), 8);
        return;
    }
    bool cancelada = false;
    kv::ComAviso([&] {
        // Checks the return's value against the credit on the sale it returns. When it refuses,
        // nothing happens and no question is asked.
        if (!ValidaCreditoDevolucaoCancelamento(n.value(1).toInt(), decimal(n.value(2))))
            return;
        if (Mensagem(QStringLiteral("Deseja realmente cancelar esta nota fiscal?"), 16) != mrYes)
            return;
        // cancelada is set only once CancelaDevolucao returns, so a throw inside it leaves the
        // screen unchanged.
        kv::CancelaDevolucao(Nota);
        cancelada = true;
    });
    if (!cancelada)
        return;
    Mensagem(QStringLiteral("Nota Fiscal cancelada."), 8);
    // The screen is updated in place instead of reloaded: status 'EX', and botoes then disables
    // delete.
    EditSta->SetText(QStringLiteral("EX"));
    m_cancelada = true;
    botoes();
}

void TFormDevNF::tbImprimirClick(TObject *)
{
    // Without a saved return on screen, nothing is printed.
    if (Nota < 1) {
        Mensagem(QStringLiteral("Selecione pelo menos uma nota!"), 4);
        return;
    }
    kv::ComAviso([this] {
        // The report receives the return's code as parameter P_NFCOD.
        GerenciadorImpressao(QStringLiteral("NF_DEVOLUCAO_CLI"), QStringLiteral("P_NFCOD=") + QString::number(Nota));
    });
}
