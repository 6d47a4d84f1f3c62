/*
 * Builds a return-to-supplier invoice from an entry invoice, and shows saved ones. While
 * inserting, the user sets the supplier and the operation, then picks one of that supplier's entry
 * invoices. Its still-returnable items and batches fill QueryNFI and QueryNFILote, where the user
 * types the quantities to return and, if wanted, the instalments in QueryCPRPg. tbGravarClick
 * passes what DevolucaoDaTela gathers to kv::GravaDevolucaoFornecedor, and MostraDevolucao reloads
 * the saved invoice into read-only grids. The BloqueiaItens flag gates the item checks, the
 * insert/delete refusal, the batch filter and the total refresh; code that walks or rewrites rows
 * turns it off and then restores it.
 */
#include "invoicing/returns/TFormNFDev.h"

#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/FiltrosTecla.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/Privilegios.h"
#include "core/RotinasData.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasDominio.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/TextoControles.h"
#include "core/ValidarCampo.h"
#include "invoicing/returns/DevolucaoFornecedor.h"
#include "invoicing/returns/TFormLNF.h"
#include "invoicing/returns/TelaDocumentoDerivado.h"
#include "platform/db/Exceptions.h"
#include "platform/db/NumeroDigitado.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

#include <algorithm>

// Global handle to the form; the destructor sets it back to null only when it still points at the
// instance being destroyed.
TFormNFDev *FormNFDev = nullptr;

namespace {

using kv::Decimal;

// Shown in the title panel; DevolucaoDaTela also copies this caption into the return's origin
// field.
const char *const kTitulo = "DEVOLUÇÃO PARA FORNECEDOR [v26.05.08.1]";

// The entry items still returnable; %1 the free-stock column, which counts
// blocked stock as free for an operation with blocked stock.
const char *const kItensEntrada =
    "select nfi.*, proref, fpecodproforn, prodes, nfiqtde-coalesce(qtde_devolvida,0) as qtde_disp_devol, cast(0 as "
    "numeric) as qtde_devol ,estqtdepend as qtdepend_disp_devol ,cast(0 as numeric) as qtdepend_devol %1 ,estqtdecont "
    "as estqtdecontdisp from nfi join pro on nfiprocod = procod join uve on nfiuvecod = uvecod and uveprocod = procod "
    "join est on estprocod = procod and estempparcod = nfinfempparcod join marcas on promarcascod = marcascod left "
    "join fpe on nfiprocod = fpeprocod and nfinfparcod = fpeforparcod and nfinfempparcod = fpeempparcod left join "
    "(select nfdevolnfcod, nfiprocod as devprocod,nfiuvecod as devuvecod, sum(nfiqtde) as qtde_devolvida from nf join "
    "nfi on nfcod = nfinfcod and nfsta <> 'EX' group by nfdevolnfcod,nfiprocod,nfiuvecod) as dev on "
    "dev.nfdevolnfcod = nfinfcod and dev.devprocod = nfiprocod and dev.devuvecod = nfiuvecod where "
    "nfiqtde-coalesce(qtde_devolvida,0)>0 and nfinfcod=:0";
// Batches of the entry still returnable: each batch's entered quantity minus what non-excluded
// ('EX') returns of that entry already took for the same product, unit and batch. A batch whose
// remainder is not above zero is left out. For example, 10 entered and 4 already returned gives
// qtde_disp_devol 6. qtde_devol and qtdepend_devol start at 0 as the columns the user types.
const char *const kLotesEntrada =
    "select nfilote.*, lotedes, nfiloteqtde-coalesce(qtde_devolvida,0) as qtde_disp_devol, cast(0 as numeric) as "
    "qtde_devol ,cast(0 as numeric) as qtdepend_devol from nfilote join lote on lotecod = nfilotelotecod left join "
    "(select nfdevolnfcod, nfiloteprocod as devprocod, nfiloteuvecod as devuvecod, nfilotelotecod as devlotecod, "
    "sum(nfiloteqtde) as qtde_devolvida from nf join nfilote on nfcod = nfilotenfcod and nfsta <> 'EX' group by "
    "nfdevolnfcod,nfiloteprocod,nfiloteuvecod,nfilotelotecod) as dev on dev.nfdevolnfcod = nfilotenfcod and "
    "dev.devprocod = nfiloteprocod and dev.devuvecod = nfiloteuvecod and dev.devlotecod = nfilotelotecod where "
    "nfiloteqtde-coalesce(qtde_devolvida,0)>0 and nfilotenfcod=:0";

// Yields a zero Decimal when the field is absent or null, so the calculations and checks treat a
// missing value as 0 and cannot tell it apart from a real zero.
Decimal decNFDev(TDataSet *d, const char *nome)
{
    TField *f = d->FindField(QLatin1String(nome));
    return f && !f->IsNull() ? f->AsDecimal() : Decimal();
}

// Unlike decNFDev, this has no check for an absent field or a null value; the result is whatever
// AsInteger gives.
int inteiroNFDev(TDataSet *d, const char *nome)
{
    return d->FieldByName(QLatin1String(nome))->AsInteger();
}

// Columns are added in the order listed, so the column indexes used later (9, 11 and 13 in the
// item grid, 3 and 4 in the batch grid) depend on these lists keeping their order.
TDBGrid *gradeNFDev(QWidget *pai, const char *nome, TDataSource *fonte, const QRect &r,
               std::initializer_list<std::pair<const char *, const char *>> colunas)
{
    auto *g = new TDBGrid(pai);
    g->SetName(QLatin1String(nome));
    g->SetDataSource(fonte);
    g->setGeometry(r);
    for (const auto &[campo, titulo] : colunas)
        g->AddColumn(QLatin1String(campo))->Title()->SetCaption(QString::fromUtf8(titulo));
    return g;
}

} // namespace

// Builds the two tab pages, binds the grids to their queries, wires the dataset and control
// events, then reads privileges and company flags and ends with limpa for the empty starting
// state.
TFormNFDev::TFormNFDev(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormNFDev"));
    SetCaption(QStringLiteral("Devolução de Notas Fiscais p/ Fornecedor"));
    SetKeyPreview(true);
    resize(900, 660);

    PanelTitulo = new TPanel(this, QString::fromUtf8(kTitulo));
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetAlign(alTop);
    PanelTitulo->SetHeight(26);
    // Standard toolbar; each pointer is filled with the button created under the given name.
    ToolBar1 = kv::BarraPadrao(this,
                               {{&tbNovo, "tbNovo"},
                                {&tbGravar, "tbGravar"},
                                {&tbImprimir, "tbImprimir"},
                                {&tbBuscar, "tbBuscar"},
                                {&tbAjuda, "tbAjuda"},
                                {&tbSair, "tbSair"}},
                               80, 36);
    tbImprimir->SetCaption(QStringLiteral("&Imprimir Mapa"));

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(0, 70, 900, 568);
    TSDevolucao = new TTabSheet(PageControl1, QStringLiteral("Devolução"));
    TSDevolucao->SetName(QStringLiteral("TSDevolucao"));
    TSItens = new TTabSheet(PageControl1, QStringLiteral("Itens da Devolução"));
    TSItens->SetName(QStringLiteral("TSItens"));

    QWidget *p = TSDevolucao;
    kv::RotuloDocumento(p, "Fornecedor", 8, 4);
    DBEdit2 = kv::EditDocumento(p, "DBEdit2", 8, 20, 70, false);
    bbForn = kv::BotaoDocumento(p, "bbForn", 80, 20);
    EditFornDes = kv::EditDocumento(p, "EditFornDes", 106, 20, 360);
    kv::RotuloDocumento(p, "Operação", 470, 4);
    DBEdit1 = kv::EditDocumento(p, "DBEdit1", 470, 20, 50, false);
    // Operation codes are limited to four characters as typed.
    DBEdit1->SetMaxLength(4);
    bbOpNF = kv::BotaoDocumento(p, "bbOpNF", 522, 20);
    EditOpNFDes = kv::EditDocumento(p, "EditOpNFDes", 548, 20, 340);
    kv::RotuloDocumento(p, "NF.A.Devolver", 8, 48);
    DBEdit22 = kv::EditDocumento(p, "DBEdit22", 8, 64, 80);
    // Entry invoice numbers are limited to six characters as typed.
    DBEdit22->SetMaxLength(6);
    bbLnf = kv::BotaoDocumento(p, "bbLnf", 90, 64);
    DBEdit23 = kv::EditDocumento(p, "DBEdit23", 116, 64, 50);
    kv::RotuloDocumento(p, "Motivo da Devolução", 180, 48);
    DBEdit24 = kv::EditDocumento(p, "DBEdit24", 180, 64, 50, false);
    bbTDVNF = kv::BotaoDocumento(p, "bbTDVNF", 232, 64);
    EditTDVNFDes = kv::EditDocumento(p, "EditTDVNFDes", 258, 64, 380);
    kv::RotuloDocumento(p, "Penalidade", 642, 48);
    EditTDVNFPenalidade = kv::EditDocumento(p, "EditTDVNFPenalidade", 642, 64, 100);
    kv::RotuloDocumento(p, "Dt.Saída", 8, 92);
    DBEdit8 = kv::EditDocumento(p, "DBEdit8", 8, 108, 90);
    kv::RotuloDocumento(p, "NF.Gerada", 102, 92);
    DBEdit3 = kv::EditDocumento(p, "DBEdit3", 102, 108, 90);
    kv::RotuloDocumento(p, "Valor", 196, 92);
    DBEdit4 = kv::EditDocumento(p, "DBEdit4", 196, 108, 110);
    DBRadioGroupTf = new TRadioGroup(p, QStringLiteral("Tipo de Frete"));
    DBRadioGroupTf->SetName(QStringLiteral("DBRadioGroupTf"));
    DBRadioGroupTf->SetItems({QStringLiteral("CIF"), QStringLiteral("FOB")});
    DBRadioGroupTf->SetColumns(2);
    DBRadioGroupTf->setGeometry(320, 88, 200, 44);
    // Index 0 (CIF) is the default; DevolucaoDaTela maps index 1 to "F" and any other index to
    // "C".
    DBRadioGroupTf->SetItemIndex(0);
    kv::RotuloDocumento(p, "Observação", 8, 136);
    Mnfobs = new TMemo(p);
    Mnfobs->SetName(QStringLiteral("Mnfobs"));
    Mnfobs->setGeometry(8, 152, 880, 120);

    GroupBoxCP = new TGroupBox(p, QStringLiteral("Condições de Pagamento"));
    GroupBoxCP->SetName(QStringLiteral("GroupBoxCP"));
    GroupBoxCP->setGeometry(8, 278, 880, 256);
    // Read-only: instalments are added or replaced only through the panel beside it and
    // IncluiParcela.
    DBGridCP = gradeNFDev(GroupBoxCP, "DBGridCP", &DsCPRPg, QRect(8, 18, 560, 230),
                     {{"cprpgcod", "Parc."}, {"cprpgtccod", "Cobr."}, {"tcdes", "Descrição"}, {"cprpgv", "Valor"},
                      {"cprpgdvenc", "Vencimento"}});
    DBGridCP->SetReadOnly(true);
    PanelCPRPG = new TPanel(GroupBoxCP);
    PanelCPRPG->SetName(QStringLiteral("PanelCPRPG"));
    PanelCPRPG->setGeometry(574, 18, 300, 230);
    LabelParc = new TLabel(PanelCPRPG, QStringLiteral("Parcela"));
    LabelParc->move(8, 4);
    EditParc = kv::EditDocumento(PanelCPRPG, "EditParc", 8, 20, 50, false);
    LabelTC = new TLabel(PanelCPRPG, QStringLiteral("Tipo de Cobrança"));
    LabelTC->move(8, 48);
    EditTCCod = kv::EditDocumento(PanelCPRPG, "EditTCCod", 8, 64, 50, false);
    bbTC = kv::BotaoDocumento(PanelCPRPG, "bbTC", 60, 64);
    EditTCDes = kv::EditDocumento(PanelCPRPG, "EditTCDes", 86, 64, 200);
    kv::RotuloDocumento(PanelCPRPG, "Valor", 8, 92);
    Edit17 = kv::EditDocumento(PanelCPRPG, "Edit17", 8, 108, 100, false);
    LabelVenc = new TLabel(PanelCPRPG, QStringLiteral("Vencimento"));
    LabelVenc->move(8, 136);
    MkVenc = new TMaskEdit(PanelCPRPG);
    MkVenc->SetName(QStringLiteral("MkVenc"));
    // Date mask dd/mm/yyyy; ValidaParcela formats and validates the text before it is parsed.
    MkVenc->SetEditMask(QStringLiteral("!99/99/9999;1;_"));
    MkVenc->SetBounds(8, 152, 100, 22);

    // The items: only the two quantities are typed.
    DBGridNFEntr = gradeNFDev(TSItens, "DBGridNFEntr", &DsNFI, QRect(4, 4, 884, 330),
                         {{"nfiprocod", "Cód.Prod"},
                          {"proref", "Ref"},
                          {"fpecodproforn", "Cód.Forn"},
                          {"prodes", "Produto"},
                          {"nfiuvedes", "Embalagem"},
                          {"nfivl", "Valor"},
                          {"nficstcod", "CST"},
                          {"nficfopcod", "CFOP"},
                          {"estqtdedisp", "Est. Disponível"},
                          {"nfiqtde", "Qt.Entr"},
                          {"qtde_disp_devol", "Qt.Disp.Devolv"},
                          {"qtde_devol", "Qt.Devolv"},
                          {"qtdepend_disp_devol", "Qtde. Pend. Disp. Devol."},
                          {"qtdepend_devol", "Qtde. Pend. Devol."},
                          {"preco_devol", "Valor Dev."},
                          {"vltotalitem", "Valor Total Dev."}});
    // Same place and size as the entry grid; botoes shows exactly one of the two, depending on
    // whether a saved return is displayed.
    DBGridNFGerada = gradeNFDev(TSItens, "DBGridNFGerada", &DsNFIGerada, QRect(4, 4, 884, 330),
                           {{"nfiprocod", "Cód.Prod"},
                            {"proref", "Ref"},
                            {"fpecodproforn", "Cód.Forn"},
                            {"prodes", "Produto"},
                            {"nfiuvedes", "Embalagem"},
                            {"nfivl", "Valor"},
                            {"nficstcod", "CST"},
                            {"nficfopcod", "CFOP"},
                            {"nfiqtde", "Qtde. Devol."},
                            {"nfiqtdedevolpend", "Qtde. Pend. Devol."}});
    DBGridNFGerada->SetReadOnly(true);
    GroupBoxLotes = new TGroupBox(TSItens, QStringLiteral("Lotes"));
    GroupBoxLotes->SetName(QStringLiteral("GroupBoxLotes"));
    GroupBoxLotes->setGeometry(4, 338, 884, 196);
    DBGridNFILotesEntr = gradeNFDev(GroupBoxLotes, "DBGridNFILotesEntr", &DsNFILote, QRect(4, 18, 876, 174),
                               {{"nfilotelotecod", "Código"},
                                {"nfiloteqtde", "Qt. Entr"},
                                {"qtde_disp_devol", "Qt. Disp. Devol."},
                                {"qtde_devol", "Qt. Devolv"},
                                {"qtdepend_devol", "Qt. Pend. Devolv."}});
    // Overlaps the entry batch grid in the same group box; botoes toggles which one is visible.
    DBGridNFILotesGerado = gradeNFDev(GroupBoxLotes, "DBGridNFILotesGerado", &DsNFILoteGerado, QRect(4, 18, 876, 174),
                                 {{"nfilotelotecod", "Código"},
                                  {"nfiloteqtde", "Qtde."},
                                  {"nfiloteqtdedevolpend", "Qt. Pend. Devolv."}});
    DBGridNFILotesGerado->SetReadOnly(true);

    // Used only by the search in tbBuscarClick, which fills it through DsNF.
    kv::PreparaGradeDocumento(QueryNF, DsNF, "QueryNF", "select * from nf where nfcod=:0");
    // Left without SQL because CopiaItensNotaEntrada builds the text at copy time with the stock
    // column chosen by the operation.
    kv::PreparaGradeDocumento(QueryNFI, DsNFI, "QueryNFI", "");
    kv::PreparaGradeDocumento(QueryNFILote, DsNFILote, "QueryNFILote", kLotesEntrada);
    kv::PreparaGradeDocumento(
        QueryNFIGerada, DsNFIGerada, "QueryNFIGerada",
        "select nfi.*, proref, fpecodproforn, prodes from nfi join pro on procod = nfiprocod left join fpe on "
        "nfiprocod = fpeprocod and nfinfparcod = fpeforparcod and nfinfempparcod = fpeempparcod where nfinfcod = :0 "
        "order by nfiseq");
    kv::PreparaGradeDocumento(QueryNFILoteGerado, DsNFILoteGerado, "QueryNFILoteGerado",
                              "select nfilote.*, lotedes from nfilote join lote on lotecod = nfilotelotecod where "
                              "nfilotenfcod = :0 order by nfilotelotecod");
    // Instalments of one account (first parameter) for the company (second), without status D or
    // X. A new return opens it with account 0 as an empty editable list.
    kv::PreparaGradeDocumento(QueryCPRPg, DsCPRPg, "QueryCPRPg",
                              "select * from cprpg where cprpgcprcod = :0 and cprpgcprempparcod = :1 and cprpgsta not "
                              "in ('D','X') order by cprpgcod");
    // Calculated fields, filled by OnCalcFields below.
    kv::CalculadoDocumento(QueryNFI, "preco_devol", ftFloat, "#,##0.00");
    kv::CalculadoDocumento(QueryNFI, "vltotalitem", ftFloat, "#,##0.00");
    kv::CalculadoDocumento(QueryCPRPg, "tcdes", ftString);

    // Prorates the entry line to the quantity returned. For example, nfivl 100, nfiqtde 10 and
    // qtde_devol 3 give preco_devol 100/10*3 = 30.
    QueryNFI.OnCalcFields = [](TDataSet *d) {
        const Decimal devolver = decNFDev(d, "qtde_devol");
        const Decimal entrada = decNFDev(d, "nfiqtde");
        // A quantity to return not above zero, or an entry quantity of zero, makes both values
        // zero, which also avoids dividing by zero.
        const bool zero = devolver <= Decimal() || entrada.isZero();
        d->FieldByName(QStringLiteral("preco_devol"))
            ->SetAsDecimal(zero ? Decimal() : decNFDev(d, "nfivl").divide(entrada).multiply(devolver));
        // The total adds freight, IPI, ICMS-ST and FCP-ST to the line value before prorating. With
        // nfivl 100 plus 20 in extras, nfiqtde 10 and qtde_devol 3, the result is 120/10*3 = 36.
        const Decimal total = decNFDev(d, "nfivl") + decNFDev(d, "nfivlfrete") + decNFDev(d, "nfivlipi") + decNFDev(d, "nfivlicmsst")
                              + decNFDev(d, "nfifcpvlqicmsst");
        d->FieldByName(QStringLiteral("vltotalitem"))
            ->SetAsDecimal(zero ? Decimal() : total.divide(entrada).multiply(devolver));
    };
    // Each calculation runs one lookup query for the charge type's description.
    QueryCPRPg.OnCalcFields = [](TDataSet *d) {
        d->FieldByName(QStringLiteral("tcdes"))
            ->SetValue(RetornaValor(QStringLiteral("select tcdes from tc where tccod=:0"), inteiroNFDev(d, "cprpgtccod")));
    };
    // A refused quantity goes back to 0 and the row is kept with it.
    QueryNFI.BeforePost = [this](TDataSet *d) {
        // Skipped while the form's own code edits rows, such as when the entry's items are copied.
        if (!BloqueiaItens)
            return;
        // The refusal rule lives in kv::RecusaQuantidadeDevolucaoFornecedor, which takes the
        // operation's status and the six quantities in this order; a non-empty text means refused.
        const QString recusa = kv::RecusaQuantidadeDevolucaoFornecedor(
            statusOperacao(), {decNFDev(d, "estqtdedisp"), decNFDev(d, "estqtdecontdisp"), decNFDev(d, "qtde_disp_devol"),
                               decNFDev(d, "qtde_devol"), decNFDev(d, "qtdepend_disp_devol"), decNFDev(d, "qtdepend_devol")});
        if (recusa.isEmpty())
            return;
        // Unlike the batch check, there is no Abort here: the post goes on with the quantity set
        // to zero.
        d->FieldByName(QStringLiteral("qtde_devol"))->SetAsDecimal(Decimal());
        Mensagem(recusa, 4);
    };
    // These checks run whatever BloqueiaItens holds. Abort cancels the post and leaves the row in
    // edit. For example, 6 available with 7 typed is refused, and so is 5 returned with 6 pending.
    QueryNFILote.BeforePost = [](TDataSet *d) {
        if (decNFDev(d, "qtde_disp_devol") < decNFDev(d, "qtde_devol")) {
            Mensagem(QStringLiteral("A Quantidade a devolver deve ser menor ou igual à Quantidade disponível para "
                                    "devolução!"),
                     8);
            Abort();
        }
        if (decNFDev(d, "qtde_devol") < decNFDev(d, "qtdepend_devol")) {
            Mensagem(QStringLiteral("A Quantidade Pendente a devolver deve ser menor ou igual à Quantidade a "
                                    "devolver!"),
                     8);
            Abort();
        }
    };
    // The rows are the entry's: the user never adds or removes one.
    for (TQuery *q : {&QueryNFI, &QueryNFILote})
        q->BeforeInsert = q->BeforeDelete = [this](TDataSet *) {
            // Only while BloqueiaItens is set, so the form's own handling of rows is not blocked.
            if (BloqueiaItens)
                Abort();
        };
    // Shows only the batches of the current item's product and unit. With the items closed or
    // empty, every batch is rejected. It takes effect only while Filtered is on.
    QueryNFILote.OnFilterRecord = [this](TDataSet *d, bool &aceita) {
        aceita = QueryNFI.Active() && !QueryNFI.IsEmpty()
                 && inteiroNFDev(d, "nfiloteprocod") == inteiroNFDev(&QueryNFI, "nfiprocod")
                 && inteiroNFDev(d, "nfiloteuvecod") == inteiroNFDev(&QueryNFI, "nfiuvecod");
    };
    // Moving through the items re-filters the batches. filtraLotes returns at once while
    // BloqueiaItens is off, so scrolling done by code does not refilter each row.
    QueryNFI.AfterScroll = [this](TDataSet *) { filtraLotes(); };
    // Every posted item refreshes the status-bar total.
    QueryNFI.AfterPost = [this](TDataSet *) { AtualizaTotalDevolucao(); };
    // Enter on "Qt.Entr" posts the row.
    DBGridNFEntr->OnKeyPress = [this](TObject *, QChar &k) {
        // The index counts from 0 in the column order given to gradeNFDev, so it moves if columns
        // are added before it.
        if (k == QChar(13) && DBGridNFEntr->SelectedIndex() == 9
            && (QueryNFI.State() == dsEdit || QueryNFI.State() == dsInsert))
            QueryNFI.Post();
    };

    // Lookups: reason, operation (a typed code must be of type DF, the
    // search also offers AR and SR), supplier and charge type.
    new TCriadorLookup(DBEdit24, {EditTDVNFDes, EditTDVNFPenalidade}, bbTDVNF,
                       [](QObject *, quint8 tipo, QString &sql) {
                           // Kind 1 is the query for a typed code, filling the description fields;
                           // any other kind is the search, whose parameter is a pattern matched by
                           // like.
                           sql = tipo == 1 ? QStringLiteral("select tdvnf_descricao,tdvnf_penalidade from tdvnf where "
                                                            "tdvnf_id = :0")
                                           : QStringLiteral("select tdvnf_id as Codigo ,tdvnf_descricao as Descricao "
                                                            ",tdvnf_penalidade as Penalidade from tdvnf where "
                                                            "tdvnf_descricao like :0 order by tdvnf_descricao");
                       });
    // A typed operation code is accepted only for type DF; the search also lists AR and SR (see
    // sqlOperacao).
    new TCriadorLookup(DBEdit1, {EditOpNFDes}, bbOpNF,
                       [this](QObject *, quint8 tipo, QString &sql) { sql = sqlOperacao(tipo != 1); });
    new TCriadorLookup(DBEdit2, {EditFornDes}, bbForn, [](QObject *, quint8 tipo, QString &sql) {
        // Kind 1 gives the supplier's name for a typed code; otherwise a search by name that also
        // shows the CNPJ/CPF.
        sql = tipo == 1 ? QStringLiteral("select pardes from forn join par on forparcod= :0 and forparcod = parcod")
                        : QStringLiteral("select forparcod as Código, pardes as Descrição,parcnpjcpf as CNPJ from forn "
                                         "join par on pardes like :0 and forparcod = parcod order by pardes");
    });
    new TCriadorLookup(EditTCCod, {EditTCDes}, bbTC, [](QObject *, quint8 tipo, QString &sql) {
        sql = tipo == 1 ? QStringLiteral("select tcdes from tc where tccod = :0")
                        : QStringLiteral("select tccod,tcdes as Descricao from tc where cast(tcdes as varchar(254)) "
                                         "like :0 order by tcdes");
    });

    // A supplier or operation changed once items are listed comes back as
    // it was; a valid operation is applied.
    const auto guarda = [this](TEdit *codigo, TEdit *descricao, QString *lembrado, const char *mensagem,
                               bool operacao) {
        // Keeps whatever OnExit the control already had and runs it after this wrapper's own
        // checks, so the wrapper must be installed after the lookup is created.
        const TNotifyEvent saida = codigo->OnExit;
        codigo->OnExit = [=, this](TObject *s) {
            // An operation typed before any supplier is wiped, and no other check or handler runs.
            if (operacao && DBEdit2->Text().trimmed().isEmpty() && !codigo->Text().trimmed().isEmpty()) {
                Mensagem(QStringLiteral("Selecione o fornecedor da nota fiscal."), 4);
                codigo->SetText(QString());
                return;
            }
            // Once items are listed, a code that differs from the remembered one is put back. The
            // description is read before and written back after, so that setting the code back
            // does not leave it changed.
            if (QueryNFI.Active() && !QueryNFI.IsEmpty() && codigo->Text().trimmed() != *lembrado) {
                Mensagem(QString::fromUtf8(mensagem), 8);
                const QString d = descricao->Text();
                codigo->SetText(*lembrado);
                descricao->SetText(d);
                return;
            }
            // The earlier handler runs only when the code was not refused above.
            if (saida)
                saida(s);
            // A filled description is taken as the sign that the new code was found; only then is
            // it remembered. For the operation, AplicaOperacao then loads it inside ComAviso.
            if (codigo->Text().trimmed() != *lembrado && !descricao->Text().isEmpty()) {
                *lembrado = codigo->Text().trimmed();
                if (operacao)
                    kv::ComAviso([this] { AplicaOperacao(); });
            }
        };
    };
    guarda(DBEdit2, EditFornDes, &m_fornecedor, "O fornecedor não pode ser alterado quando se tem item lançado!",
           false);
    guarda(DBEdit1, EditOpNFDes, &m_operacao, "A operação da nota não pode ser alterada quando se tem item lançado!",
           true);
    // After a search button picks a value, the code field's wrapped OnExit is run, so a value
    // chosen from the search passes the same checks as a typed one.
    for (TBitBtn *b : {bbForn, bbOpNF}) {
        const TNotifyEvent clique = b->OnClick;
        TEdit *codigo = b == bbForn ? DBEdit2 : DBEdit1;
        b->OnClick = [=](TObject *s) {
            if (clique)
                clique(s);
            if (codigo->OnExit)
                codigo->OnExit(codigo);
        };
    }

    bbLnf->OnClick = [this](TObject *s) { bbLnfClick(s); };
    // A space in the entry number field opens the entry chooser while inserting; the key itself is
    // dropped.
    DBEdit22->OnKeyPress = [this](TObject *, QChar &k) {
        if (k == QLatin1Char(' ') && Inserindo()) {
            k = QChar();
            bbLnfClick(bbLnf);
        }
    };
    // Only digits reach the instalment number.
    EditParc->OnKeyPress = [](TObject *, QChar &k) { SoNumero(k); };
    Edit17->OnKeyPress = [this](TObject *, QChar &k) { FiltraValor(k, Edit17->Text(), false, false); };
    // Enter in the due date adds or replaces the instalment and renumbers the list.
    MkVenc->OnKeyPress = [this](TObject *, QChar &k) {
        if (k == QChar(13)) {
            k = QChar();
            IncluiParcela();
        }
    };

    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbImprimir->OnClick = [this](TObject *s) { tbImprimirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(53); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    // Given whether a document is being typed, how to save it, and how to discard it. Discarding
    // clears the form and, if a saved return was shown, shows it again.
    kv::GuardaDocumentoDigitado(
        this, PageControl1, [this] { return Inserindo(); }, [this] { tbGravarClick(tbGravar); },
        [this] {
            // Read before limpa, which sets Nota to 0.
            const int mostrada = Nota;
            limpa();
            if (mostrada > 0)
                MostraDevolucao(mostrada);
        });

    // F1 opens help. Other keys go to the OnKeyDown installed before this point, which includes
    // any set by GuardaDocumentoDigitado.
    const auto teclaGuarda = OnKeyDown;
    OnKeyDown = [teclaGuarda](TObject *s, quint16 &k, TShiftState shift) {
        if (k == VK_F1)
            Application().HelpContext(53);
        else if (teclaGuarda)
            teclaGuarda(s, k, shift);
    };
    // The exit date and the value are read-only, but a click reaches them;
    // leaving either checks the exit date against the issue and entry dates.
    for (TEdit *e : {DBEdit8, DBEdit4})
        e->OnExit = [this](TObject *s) {
            // The usual field-exit handling runs first, then the exit date check.
            SaiCampo(s);
            ConfereDataSaida();
        };

    // Privileges are read once, when the form is built; botoes uses them for the toolbar.
    VerificaPrivilegios(PodeIncluir, PodeAlterar, PodeExcluir);
    // Company setting read once. When set, saving without instalments asks for confirmation.
    PermiteCPRDevolucao = kv::PermiteCPRDevolucao(CodigoEmpresa);
    DestacaIPISTDevolucao = kv::DestacaIPISTDevolucao(CodigoEmpresa);
    PageControl1->SetActivePageIndex(0);
    // Closes every list and sets the controls for the no-document state.
    limpa();
}

TFormNFDev::~TFormNFDev()
{
    if (FormNFDev == this)
        FormNFDev = nullptr;
}

// With busca false, this checks a typed code: only type DF, nature S and situation other than I.
// With busca true, it searches those with type DF, AR or SR by the description text "opnfdes -
// status". tbGravarClick rechecks the typed code with the first query.
QString TFormNFDev::sqlOperacao(bool busca) const
{
    if (!busca)
        return QStringLiteral("select Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as varchar(254)) as "
                              "Descrição from opnf where (opnfcod = :0) and (opnfnat = 'S') and (opnftopnfcod in "
                              "('DF')) and opnfsit <> 'I' ");
    return QStringLiteral("select opnfcod,Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as varchar(254)) as "
                          "Descrição from opnf where (opnfnat = 'S') and opnfsit <> 'I' and (opnftopnfcod in "
                          "('DF','AR','SR')) and (Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as "
                          "varchar(254)) like :0) order by Descrição");
}

QString TFormNFDev::statusOperacao() const
{
    // Takes the loaded operation's status, at most two characters trimmed, only when the loaded
    // operation is the remembered one; otherwise it returns an empty string. The quantity and
    // batch rules receive this status.
    return OperacaoAtual.codigo == m_operacao.toInt() ? OperacaoAtual.status.left(2).trimmed() : QString();
}

void TFormNFDev::botoes()
{
    // Inserting opens the header fields and the item grids for editing; a shown saved return
    // enables printing instead.
    const bool novo = Inserindo();
    kv::HabilitaBarraPadrao(this, novo, Nota > 0, PodeIncluir, PodeAlterar, PodeExcluir);
    tbImprimir->SetEnabled(!novo && Nota > 0);
    for (TBitBtn *b : {bbOpNF, bbForn, bbLnf, bbTDVNF})
        b->SetEnabled(novo);
    for (TEdit *e : {DBEdit1, DBEdit2, DBEdit24})
        e->SetReadOnly(!novo);
    Mnfobs->SetReadOnly(!novo);
    DBRadioGroupTf->setEnabled(novo);
    // The instalments are typed while inserting, for an operation that
    // generates an account.
    const bool parcelas = novo && OperacaoAtual.codigo == m_operacao.toInt() && m_operacao.toInt() > 0
                          && OperacaoAtual.geraCPR;
    // Instalment entry is open only while inserting, with the remembered operation loaded and
    // marked as generating an account.
    for (QWidget *w : std::initializer_list<QWidget *>{LabelParc, LabelTC, LabelVenc, bbTC})
        w->setEnabled(parcelas);
    for (kv::EditBase *e : std::initializer_list<kv::EditBase *>{EditParc, EditTCCod, Edit17, MkVenc}) {
        e->SetReadOnly(!parcelas);
        e->SetColor(parcelas ? clWindow : clBtnFace);
    }
    EditTCDes->SetColor(parcelas ? clInfoBk : clBtnFace);
    // Embalagem and Est. Disponível are the entry's and the stock's: only
    // the two quantities are typed.
    kv::ModoGradeDocumento(DBGridNFEntr, novo, 11);
    // Columns 11 (qtde_devol) and 13 (qtdepend_devol) are the only ones left editable.
    for (int c = 0; c < DBGridNFEntr->ColumnCount(); ++c)
        DBGridNFEntr->Columns(c)->SetReadOnly(c != 11 && c != 13);
    kv::ModoGradeDocumento(DBGridNFILotesEntr, novo, 3);
    // In the batch grid, columns 3 (qtde_devol) and 4 (qtdepend_devol) are the editable ones.
    for (int c = 0; c < DBGridNFILotesEntr->ColumnCount(); ++c)
        DBGridNFILotesEntr->Columns(c)->SetReadOnly(c != 3 && c != 4);
    // A saved return shows the generated-item and generated-batch grids; otherwise the entry grids
    // are shown.
    const bool gerada = !novo && Nota > 0;
    DBGridNFEntr->setVisible(!gerada);
    DBGridNFILotesEntr->setVisible(!gerada);
    DBGridNFGerada->setVisible(gerada);
    DBGridNFILotesGerado->setVisible(gerada);
}

void TFormNFDev::limpa()
{
    // Resets the whole document state: not inserting, no saved return, no entry chosen, and no
    // remembered supplier, operation or stock-block flag.
    m_inserindo = false;
    Nota = 0;
    m_entrada = 0;
    m_fornecedor.clear();
    m_operacao.clear();
    m_bloqEst.clear();
    m_emissao = m_cadastro = QDateTime();
    for (TEdit *e : {DBEdit22, DBEdit23, DBEdit24, EditTDVNFDes, EditTDVNFPenalidade, DBEdit2, EditFornDes, DBEdit1,
                     EditOpNFDes, DBEdit8, DBEdit3, DBEdit4, EditParc, EditTCCod, EditTCDes, Edit17})
        e->SetText(QString());
    MkVenc->SetText(QString());
    Mnfobs->SetText(QString());
    DBRadioGroupTf->SetItemIndex(0);
    // QueryNF is left open, since it only serves the search.
    for (TQuery *q : {&QueryNFI, &QueryNFILote, &QueryNFIGerada, &QueryNFILoteGerado, &QueryCPRPg})
        q->Close();
    GroupBoxLotes->setVisible(false);
    // Clears the status-bar total written by AtualizaTotalDevolucao.
    StatusBar1->Panels(2)->SetText(QString());
    botoes();
}

void TFormNFDev::ConfereDataSaida()
{
    // Returns without a word when there is no issue date, or when the exit date is empty or not
    // valid.
    if (!m_emissao.isValid() || DBEdit8->Text().trimmed().isEmpty() || !ValidaData(DBEdit8->Text()))
        return;
    const QDate saida = QDate::fromString(DBEdit8->Text(), QStringLiteral("dd/MM/yyyy"));
    QString aviso;
    // For a new return, the issue and registration dates are both the server time from
    // tbNovoClick. The exit date at midnight is compared with the registration time, so today
    // passes and tomorrow is refused. The check only warns and refocuses; it does not stop the
    // save.
    if (kv::SaidaAntesDaEmissao(m_emissao.date(), saida))
        aviso = QStringLiteral("A data de saída não pode ser anterior à data de emissão.");
    else if (m_cadastro.isValid() && QDateTime(saida, QTime(0, 0)) > m_cadastro)
        aviso = QStringLiteral("A data de saída não pode ser posterior à data atual.");
    if (aviso.isEmpty())
        return;
    Mensagem(aviso, 4);
    kv::FocaSePossivel(DBEdit8);
}

void TFormNFDev::tbNovoClick(TObject *)
{
    limpa();
    m_inserindo = true;
    // Both dates come from the server, so ConfereDataSaida and the default exit date do not depend
    // on the workstation clock.
    m_emissao = m_cadastro = DataHoraServidor();
    DBEdit8->SetText(m_cadastro.date().toString(QStringLiteral("dd/MM/yyyy")));
    // Opened with account 0 to give an empty instalment list that IncluiParcela can append to.
    kv::AbreComValores(QueryCPRPg, QueryCPRPg.SQL.Text(), {0, CodigoEmpresa});
    botoes();
    PageControl1->SetActivePageIndex(0);
    // Focus goes to the supplier first, as the operation check refuses a code while the supplier
    // is empty.
    if (DBEdit2->isVisible())
        DBEdit2->SetFocus();
}

void TFormNFDev::AplicaOperacao()
{
    // Loads the operation that the status, account flag and instalment rules read.
    CarregaOperacaoAtual(m_operacao.toInt());
    // The stock-block flag; CopiaItensNotaEntrada uses "N" to choose how free stock is figured.
    m_bloqEst = RetornaValor(QStringLiteral("select opnfbloqest from opnf where opnfcod = :0"), m_operacao.toInt())
                    .toString();
    // The instalments typed belong to the operation left.
    if (Inserindo() && QueryCPRPg.Active())
        kv::AbreComValores(QueryCPRPg, QueryCPRPg.SQL.Text(), {0, CodigoEmpresa});
    botoes();
}

void TFormNFDev::bbLnfClick(TObject *)
{
    // Only while inserting; the supplier and operation must be set before an entry is chosen.
    if (!Inserindo())
        return;
    if (DBEdit1->Text().trimmed().isEmpty() || m_operacao.isEmpty()) {
        Mensagem(QStringLiteral("Selecione a operação de nota fiscal."), 4);
        return;
    }
    // The order is choose the entry, refresh the total, then copy its items; a chooser that is
    // cancelled leaves m_entrada as it was.
    SelecionaNotaEntrada();
    AtualizaTotalDevolucao();
    CopiaItensNotaEntrada();
}

void TFormNFDev::SelecionaNotaEntrada()
{
    const QString fornecedor = DBEdit2->Text().trimmed();
    if (fornecedor.isEmpty()) {
        Mensagem(QStringLiteral("Selecione o Fornecedor da nota fiscal."), 8);
        if (DBEdit2->isVisible())
            DBEdit2->SetFocus();
        return;
    }
    // Modal chooser in mode 'F', limited to the supplier's invoices whose status is not NA.
    TFormLNF chooser;
    chooser.Modo = QLatin1Char('F');
    // The supplier's code was checked against its register on the way in.
    chooser.FiltroAdicional =
        QStringLiteral(" and nfparcod = ") + QString::number(fornecedor.toInt()) + QStringLiteral(" and nfsta <> 'NA' ");
    // On cancel, nothing on the form changes.
    if (chooser.ShowModal() != mrOk)
        return;
    TField *cod = chooser.QueryNF.FieldByName(QStringLiteral("nfcod"));
    // The entry's key, used for the item and batch queries and saved as the return's source.
    m_entrada = cod->AsInteger();
    DBEdit22->SetText(chooser.QueryNF.FieldByName(QStringLiteral("nfnum"))->AsString());
    DBEdit23->SetText(chooser.QueryNF.FieldByName(QStringLiteral("nfserie"))->AsString());
    // The note names the entry's number, series and issue date.
    Mnfobs->SetText(QStringLiteral("Nota de Devolução referente à Nota: ") + DBEdit22->Text() + QStringLiteral("  Serie:")
                    + DBEdit23->Text() + QStringLiteral("  De: ")
                    + chooser.QueryNF.FieldByName(QStringLiteral("nfdtemi"))->AsDateTime().toString(
                        QStringLiteral("dd/MM/yyyy")));
}

void TFormNFDev::CopiaItensNotaEntrada()
{
    // Does nothing until an entry with a positive number has been chosen.
    if (DBEdit22->Text().trimmed().toInt() <= 0 || m_entrada <= 0)
        return;
    // With the stock-block flag "N", blocked stock is taken out of free stock; otherwise it counts
    // as free. The result is in packaging units. For example, stock 100, reserved 10, blocked 20,
    // pending 5, divergent 5 and a multiple of 12 give 60/12 = 5 with "N", or 80/12 ≈ 6.67
    // otherwise.
    const QString estoque = m_bloqEst == QLatin1String("N")
                                ? QStringLiteral(",((estqtde-estqtderes-estqtdebloq-estqtdepend-estqtdediverg)/uvemult) "
                                                 "as estqtdedisp")
                                : QStringLiteral(",((estqtde-estqtderes-estqtdepend-estqtdediverg)/uvemult) as "
                                                 "estqtdedisp");
    const QString sql = QString::fromUtf8(kItensEntrada).arg(estoque);
    // When nothing is left to return, the lists already open are left as they are.
    if (!ExisteRegistro(sql, m_entrada)) {
        Mensagem(QStringLiteral("Não há ítens disponíveis para devolução."), 4);
        return;
    }
    // This destructor runs on every way out of the code below, including the Abort, and turns the
    // flag back on, goes to the first item, filters batches and refreshes the total. With the
    // queries closed, each of those steps returns early.
    struct Fim {
        TFormNFDev *f;
        ~Fim()
        {
            f->BloqueiaItens = true;
            if (f->QueryNFI.Active())
                f->QueryNFI.First();
            f->filtraLotes();
            f->AtualizaTotalDevolucao();
        }
    } fim{this};
    // Off while rows are rewritten, so the quantity check, the insert/delete refusal, the batch
    // filter and the total do not run for each row.
    BloqueiaItens = false;
    // Both lists are built anew from the entry: nothing typed for an
    // earlier choice stays.
    QueryNFILote.SetFiltered(false);
    // The quantity columns come from the query as 0, so each copy starts with nothing to return.
    kv::AbreComValores(QueryNFI, sql, {m_entrada});
    kv::AbreComValores(QueryNFILote, QString::fromUtf8(kLotesEntrada), {m_entrada});
    const int operacao = m_operacao.toInt();
    const int fornecedor = DBEdit2->Text().trimmed().toInt();
    try {
        // Each item gets its fiscal codes for the return from kv::CodigosItemDevolucaoFornecedor,
        // given the operation, the supplier and a reader for the current row's fields.
        for (QueryNFI.First(); !QueryNFI.Eof(); QueryNFI.Next()) {
            const kv::CodigosDevolucaoFornecedor c = kv::CodigosItemDevolucaoFornecedor(
                operacao, fornecedor, [this](const char *campo) { return QueryNFI.FieldByName(QLatin1String(campo))->Value(); });
            QueryNFI.Edit();
            // Stamps the user and clears the inherited number and series fields before the codes
            // are written.
            QueryNFI.FieldByName(QStringLiteral("nficadusuparcod"))->SetValue(CodigoUsuario);
            QueryNFI.FieldByName(QStringLiteral("nfinfnum"))->SetValue(0);
            QueryNFI.FieldByName(QStringLiteral("nfinfserie"))->SetValue(QString());
            QueryNFI.FieldByName(QStringLiteral("nficfopcod"))->SetValue(c.cfop);
            QueryNFI.FieldByName(QStringLiteral("nficstcod"))->SetValue(c.cstIcms);
            QueryNFI.FieldByName(QStringLiteral("nficstipicod"))->SetValue(c.cstIpi);
            QueryNFI.FieldByName(QStringLiteral("nficstpiscofinscod"))->SetValue(c.cstPisCofins);
            QueryNFI.FieldByName(QStringLiteral("nficsosncod"))->SetValue(c.csosn);
            QueryNFI.FieldByName(QStringLiteral("nficbenef"))->SetValue(c.cbenef);
            // Posting runs BeforePost, which returns early because BloqueiaItens is off.
            QueryNFI.Post();
        }
    } catch (const Exception &e) {
        // A missing return code leaves no entry chosen.
        QueryNFI.Close();
        QueryNFILote.Close();
        m_entrada = 0;
        DBEdit22->SetText(QString());
        DBEdit23->SetText(QString());
        Mensagem(e.message(), 4);
        // Abort after the clean-up stops bbLnfClick too; the guard's destructor still runs.
        Abort();
    }
    // Filtering goes back on only after every row has been rewritten.
    QueryNFILote.SetFiltered(true);
}

void TFormNFDev::filtraLotes()
{
    // No work while code is walking the items, or before any batches are loaded.
    if (!BloqueiaItens || !QueryNFILote.Active())
        return;
    QueryNFILote.SetFiltered(true);
    QueryNFILote.ApplyFilter();
    // The batch box is hidden when the current item has no batch.
    GroupBoxLotes->setVisible(!QueryNFILote.IsEmpty());
}

void TFormNFDev::AtualizaTotalDevolucao()
{
    // Skipped while code is walking the items, so the row-by-row scrolling inside this method and
    // DevolucaoDaTela does not set it off again.
    if (!BloqueiaItens || !QueryNFI.Active())
        return;
    // The current product and unit are kept so the cursor can be brought back after the sum walks
    // every row.
    const bool vazio = QueryNFI.IsEmpty();
    const QVariant produto = vazio ? QVariant() : QueryNFI.FieldByName(QStringLiteral("nfiprocod"))->Value();
    const QVariant embalagem = vazio ? QVariant() : QueryNFI.FieldByName(QStringLiteral("nfiuvecod"))->Value();
    Decimal total;
    BloqueiaItens = false;
    // Sums the calculated vltotalitem of every item; rows with nothing to return add 0. For
    // example, 30 and 45.5 give a total of 75.5.
    for (QueryNFI.First(); !QueryNFI.Eof(); QueryNFI.Next())
        total += decNFDev(&QueryNFI, "vltotalitem");
    if (!vazio)
        QueryNFI.Locate(QStringLiteral("nfiprocod;nfiuvecod"), QVariant(QVariantList{produto, embalagem}));
    BloqueiaItens = true;
    // Re-filters for the item now current before the total is shown.
    filtraLotes();
    StatusBar1->Panels(2)->SetText(QStringLiteral("Total: ") + total.format(u"#,##0.00"));
}

bool TFormNFDev::TemQuantidadeDevolvida()
{
    // Builds the whole return as it would be saved and answers whether any item has a quantity
    // above zero.
    const kv::DevolucaoFornecedor d = DevolucaoDaTela();
    return std::any_of(d.itens.cbegin(), d.itens.cend(),
                       [](const kv::ItemDevolucaoFornecedor &i) { return i.qtde > Decimal(); });
}

bool TFormNFDev::ValidaParcela()
{
    // An empty instalment number only moves focus, with no message.
    if (EditParc->Text().trimmed().isEmpty()) {
        kv::FocaSePossivel(EditParc);
        return false;
    }
    if (EditTCCod->Text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Informe o Tipo de Cobrança."), 4);
        kv::FocaSePossivel(EditTCCod);
        return false;
    }
    // An empty value becomes "0", which passes the number check and is then refused below as not
    // above zero.
    if (Edit17->Text().trimmed().isEmpty())
        Edit17->SetText(QStringLiteral("0"));
    // A figure typed that is no number is refused naming its field, before
    // the due date is asked about.
    try {
        // Each control must hold a number; a refusal names its field and is handled by
        // TratarExcecaoEdit before the due date is looked at.
        kv::InteiroDoControle(EditParc, QStringLiteral("Parcela"));
        kv::InteiroDoControle(EditTCCod, QStringLiteral("Tipo de Cobrança"));
        kv::NumeroDoControle(Edit17, QStringLiteral("Valor"));
    } catch (const TExcecaoEdit &e) {
        TratarExcecaoEdit(e);
        return false;
    }
    MkVenc->SetText(FormataData(MkVenc->Text()));
    if (!ValidaData(MkVenc->Text())) {
        kv::FocaSePossivel(MkVenc);
        return false;
    }
    const QDate vencimento = QDate::fromString(MkVenc->Text(), QStringLiteral("dd/MM/yyyy"));
    // A past due date is allowed only when the user answers yes.
    if (vencimento < DataHoraServidor().date()
        && Mensagem(QStringLiteral("A data de vencimento é anterior à data atual.\r\nDeseja lançar mesmo assim?"), 16)
               != mrYes) {
        kv::FocaSePossivel(MkVenc);
        return false;
    }
    Decimal v;
    if (!kv::LeNumeroDigitado(Edit17->Text().trimmed(), &v) || v <= Decimal()) {
        Mensagem(QStringLiteral("O valor deve ser maior que zero."), 4);
        kv::FocaSePossivel(Edit17);
        return false;
    }
    return true;
}

void TFormNFDev::GravaParcela()
{
    const int numero = EditParc->Text().trimmed().toInt();
    // An instalment number that already exists is replaced; otherwise a new row is appended.
    if (!QueryCPRPg.Locate(QStringLiteral("cprpgcod"), numero)) {
        BloqueiaItens = false;
        QueryCPRPg.Append();
        BloqueiaItens = true;
        QueryCPRPg.FieldByName(QStringLiteral("cprpgcprempparcod"))->SetValue(CodigoEmpresa);
        QueryCPRPg.FieldByName(QStringLiteral("cprpgcod"))->SetValue(numero);
    } else {
        QueryCPRPg.Edit();
    }
    Decimal v;
    kv::LeNumeroDigitado(Edit17->Text().trimmed(), &v);
    QueryCPRPg.FieldByName(QStringLiteral("cprpgtccod"))->SetValue(EditTCCod->Text().trimmed().toInt());
    QueryCPRPg.FieldByName(QStringLiteral("cprpgv"))->SetAsDecimal(v);
    QueryCPRPg.FieldByName(QStringLiteral("cprpgdvenc"))
        ->SetValue(QDate::fromString(MkVenc->Text(), QStringLiteral("dd/MM/yyyy")));
    // The text form of the instalment number, kept equal to cprpgcod.
    QueryCPRPg.FieldByName(QStringLiteral("cprpgparc"))->SetValue(QString::number(numero));
    QueryCPRPg.Post();
}

void TFormNFDev::IncluiParcela()
{
    if (!Inserindo() || !ValidaParcela())
        return;
    // The instalment is posted first, so it takes part in the renumbering.
    GravaParcela();
    // Numbered again in due-date order.
    struct P {
        QDate vencimento;
        int cobranca;
        Decimal valor;
    };
    QList<P> lista;
    for (QueryCPRPg.First(); !QueryCPRPg.Eof(); QueryCPRPg.Next())
        lista << P{QueryCPRPg.FieldByName(QStringLiteral("cprpgdvenc"))->AsDateTime().date(),
                   inteiroNFDev(&QueryCPRPg, "cprpgtccod"), decNFDev(&QueryCPRPg, "cprpgv")};
    // Stable sort by due date, so instalments due on the same day keep the order they were read
    // in. For example, number 1 due on the 10th and number 2 due on the 5th become number 1 on the
    // 5th and number 2 on the 10th.
    std::stable_sort(lista.begin(), lista.end(), [](const P &a, const P &b) { return a.vencimento < b.vencimento; });
    // Reopened with account 0, as in tbNovoClick, then refilled from the sorted list, numbered
    // from 1.
    kv::AbreComValores(QueryCPRPg, QueryCPRPg.SQL.Text(), {0, CodigoEmpresa});
    int n = 0;
    for (const P &p : lista) {
        ++n;
        QueryCPRPg.Append();
        QueryCPRPg.FieldByName(QStringLiteral("cprpgcprempparcod"))->SetValue(CodigoEmpresa);
        QueryCPRPg.FieldByName(QStringLiteral("cprpgcod"))->SetValue(n);
        QueryCPRPg.FieldByName(QStringLiteral("cprpgparc"))->SetValue(QString::number(n));
        QueryCPRPg.FieldByName(QStringLiteral("cprpgtccod"))->SetValue(p.cobranca);
        QueryCPRPg.FieldByName(QStringLiteral("cprpgv"))->SetAsDecimal(p.valor);
        QueryCPRPg.FieldByName(QStringLiteral("cprpgdvenc"))->SetValue(p.vencimento);
        QueryCPRPg.Post();
    }
    // Clears the entry panel so the next instalment starts empty.
    for (kv::EditBase *e : std::initializer_list<kv::EditBase *>{EditParc, EditTCCod, EditTCDes, Edit17, MkVenc})
        e->SetText(QString());
    kv::FocaSePossivel(EditParc);
}

kv::DevolucaoFornecedor TFormNFDev::DevolucaoDaTela()
{
    kv::DevolucaoFornecedor d;
    // The chosen entry, or 0 when none was chosen.
    d.entrada = m_entrada;
    d.fornecedor = DBEdit2->Text().trimmed().toInt();
    d.operacao = DBEdit1->Text().trimmed().toInt();
    d.motivo = DBEdit24->Text().trimmed().toInt();
    // The issue date is always the server's today; the exit date falls back to it when the typed
    // text is not a valid dd/MM/yyyy date.
    const QDate hoje = DataHoraServidor().date();
    d.emissao = hoje;
    const QDate saida = QDate::fromString(DBEdit8->Text(), QStringLiteral("dd/MM/yyyy"));
    d.saida = saida.isValid() ? saida : hoje;
    d.frete = DBRadioGroupTf->ItemIndex() == 1 ? QStringLiteral("F") : QStringLiteral("C");
    d.observacao = Mnfobs->Text();
    d.origem = PanelTitulo->Caption();
    // Instalments are read only when their list is open.
    if (QueryCPRPg.Active())
        for (QueryCPRPg.First(); !QueryCPRPg.Eof(); QueryCPRPg.Next())
            d.parcelas << kv::ParcelaDevolucaoFornecedor{inteiroNFDev(&QueryCPRPg, "cprpgcod"),
                                                         inteiroNFDev(&QueryCPRPg, "cprpgtccod"), decNFDev(&QueryCPRPg, "cprpgv"),
                                                         QueryCPRPg.FieldByName(QStringLiteral("cprpgdvenc"))
                                                             ->AsDateTime()
                                                             .date()};
    if (!QueryNFI.Active())
        return d;
    // The flag is saved and restored, so the method works whether or not item checks were on when
    // it was called.
    const bool antes = BloqueiaItens;
    BloqueiaItens = false;
    // Unfiltered so every batch of the entry is read; each item then takes the batches whose
    // product and unit match its own.
    QueryNFILote.SetFiltered(false);
    for (QueryNFI.First(); !QueryNFI.Eof(); QueryNFI.Next()) {
        kv::ItemDevolucaoFornecedor i;
        i.produto = inteiroNFDev(&QueryNFI, "nfiprocod");
        i.embalagem = inteiroNFDev(&QueryNFI, "nfiuvecod");
        i.qtde = decNFDev(&QueryNFI, "qtde_devol");
        i.pendente = decNFDev(&QueryNFI, "qtdepend_devol");
        i.cfop = inteiroNFDev(&QueryNFI, "nficfopcod");
        i.cstIcms = QueryNFI.FieldByName(QStringLiteral("nficstcod"))->AsString();
        i.cstIpi = QueryNFI.FieldByName(QStringLiteral("nficstipicod"))->AsString();
        i.cstPisCofins = QueryNFI.FieldByName(QStringLiteral("nficstpiscofinscod"))->AsString();
        i.csosn = QueryNFI.FieldByName(QStringLiteral("nficsosncod"))->Value();
        i.cbenef = QueryNFI.FieldByName(QStringLiteral("nficbenef"))->Value();
        if (QueryNFILote.Active())
            for (QueryNFILote.First(); !QueryNFILote.Eof(); QueryNFILote.Next())
                if (inteiroNFDev(&QueryNFILote, "nfiloteprocod") == i.produto
                    && inteiroNFDev(&QueryNFILote, "nfiloteuvecod") == i.embalagem)
                    i.lotes << kv::LoteDevolucaoFornecedor{inteiroNFDev(&QueryNFILote, "nfilotelotecod"),
                                                           decNFDev(&QueryNFILote, "qtde_devol"),
                                                           decNFDev(&QueryNFILote, "qtdepend_devol")};
        d.itens << i;
    }
    // The cursor ends on the first item, and batches are re-filtered for it.
    QueryNFI.First();
    BloqueiaItens = antes;
    filtraLotes();
    return d;
}

void TFormNFDev::tbGravarClick(TObject *)
{
    if (!Inserindo())
        return;
    int gravada = 0;
    kv::ComAviso(
        [&] {
            // Pending edits are posted first, so BeforePost runs on them before the data is
            // gathered.
            for (TQuery *q : {&QueryNFI, &QueryNFILote})
                if (q->Active() && (q->State() == dsInsert || q->State() == dsEdit))
                    q->Post();
            // The typed operation must pass the typed-code query, which accepts type DF only; an
            // AR or SR picked in the search is refused here.
            if (!DBEdit1->Text().trimmed().isEmpty()
                && !ExisteRegistro(sqlOperacao(false), DBEdit1->Text().trimmed().toInt()))
                throw TExcecaoEdit(QStringLiteral("Código \"nfopnfcod\" inexistente!"), DBEdit1, true);
            // Company setting on and no instalments: a no answer stops the save with nothing
            // written.
            if (PermiteCPRDevolucao && (!QueryCPRPg.Active() || QueryCPRPg.IsEmpty())
                && Mensagem(QStringLiteral("A operação selecionada permite gerar contas a receber, mas nenhuma parcela "
                                           "foi lançada. \r\nDeseja lançar mesmo assim ?"),
                            16)
                       != mrYes)
                return;
            const kv::DevolucaoFornecedor d = DevolucaoDaTela();
            // Batches that do not add up are told as information and stop
            // the save.
            const QString lotes = kv::RecusaLotesDevolucaoFornecedor(statusOperacao(), d);
            // The batch refusal stops the save; what was typed stays on screen.
            if (!lotes.isEmpty()) {
                Mensagem(lotes, 8);
                return;
            }
            // The saved invoice's key; a save that does not complete leaves it at 0.
            gravada = kv::GravaDevolucaoFornecedor(d).nfcod;
        },
        PageControl1);
    // A successful save clears the form and shows the saved return in read-only mode.
    if (gravada > 0)
        MostraDevolucao(gravada);
}

void TFormNFDev::MostraDevolucao(int nfcod)
{
    // Cleared first, so a key with no invoice leaves an empty form that is no longer inserting.
    limpa();
    // The values come back as one row in select-list order; the indexes below follow that order.
    const QVariantList v =
        RetornaValor(QStringLiteral("select (select pardes from par where parcod=nfparcod) as pardes, (select "
                                    "Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as varchar(254)) from "
                                    "opnf where opnfcod=nfopnfcod) as opnfdes, (select tdvnf_descricao from tdvnf "
                                    "where tdvnf_id = nfmotivdevolnfcod ) as tdvnf_descricao , (select "
                                    "tdvnf_penalidade from tdvnf where tdvnf_id = nfmotivdevolnfcod ) as "
                                    "tdvnf_penalidade, nfparcod, nfopnfcod, nfmotivdevolnfcod, nfdevolnum, "
                                    "nfdevolserie, nfdtsai, nfnum, nfvl, nftipofrete, nfobs, nfdevolnfcod, nfdtemi, "
                                    "nfcadhorario from nf where nfcod = :0"),
                     nfcod)
            .toList();
    if (v.isEmpty())
        return;
    Nota = nfcod;
    EditFornDes->SetText(v.value(0).toString());
    EditOpNFDes->SetText(v.value(1).toString());
    EditTDVNFDes->SetText(v.value(2).toString());
    EditTDVNFPenalidade->SetText(v.value(3).toString());
    DBEdit2->SetText(v.value(4).toString());
    DBEdit1->SetText(v.value(5).toString());
    DBEdit24->SetText(v.value(6).toString());
    DBEdit22->SetText(v.value(7).toString());
    DBEdit23->SetText(v.value(8).toString());
    DBEdit8->SetText(v.value(9).toDateTime().toString(QStringLiteral("dd/MM/yyyy")));
    DBEdit3->SetText(v.value(10).toString());
    Decimal vl;
    Decimal::fromVariant(v.value(11), &vl);
    DBEdit4->SetText(vl.format(u"#,##0.00"));
    DBRadioGroupTf->SetItemIndex(v.value(12).toString() == QLatin1String("F") ? 1 : 0);
    Mnfobs->SetText(v.value(13).toString());
    // The entry this return refers to.
    m_entrada = v.value(14).toInt();
    m_emissao = v.value(15).toDateTime();
    m_cadastro = v.value(16).toDateTime();
    // Remembered as typed, so the supplier and operation checks see no change.
    m_fornecedor = DBEdit2->Text();
    m_operacao = DBEdit1->Text();
    kv::AbreComValores(QueryNFIGerada, QueryNFIGerada.SQL.Text(), {nfcod});
    kv::AbreComValores(QueryNFILoteGerado, QueryNFILoteGerado.SQL.Text(), {nfcod});
    // The return's receivable account, of type CRO or CPF; with none, the null value gives 0 and
    // the instalment list opens empty.
    const int cpr = RetornaValor(QStringLiteral("select cprcod from cpr where cprnfcod = :0 and cprempparcod = :1 and "
                                                "cprtipo in ('CRO','CPF')"),
                                 QVariantList{nfcod, CodigoEmpresa})
                        .toInt();
    kv::AbreComValores(QueryCPRPg, QueryCPRPg.SQL.Text(), {cpr, CodigoEmpresa});
    // The batch box shows only when the return has batches.
    GroupBoxLotes->setVisible(!QueryNFILoteGerado.IsEmpty());
    botoes();
}

void TFormNFDev::tbImprimirClick(TObject *)
{
    // Only a shown saved return can be printed.
    if (Nota <= 0)
        return;
    kv::ComAviso([this] {
        // Report on the shown invoice key, run inside ComAviso.
        ExecutaRelatorioJasper(QStringLiteral("th_mapa_devolforn"), QStringLiteral("P_NFCOD=") + QString::number(Nota),
                               QStringLiteral("VIS"), QString());
    });
}

void TFormNFDev::tbBuscarClick(TObject *)
{
    // Searches by invoice number among the company's invoices whose operation has nature S and
    // type DF or AR.
    const QString sql =
        QStringLiteral("select nfcod,nfnum,nfserie,nfparcod,pardes as Razao from nf join par on cast(nfnum as "
                       "varchar(254)) like :0 and nfempparcod=%1 and parcod=nfparcod join opnf on opnftopnfcod in "
                       "('DF','AR') and opnfnat='S' and opnfcod=nfopnfcod order by nfnum")
            .arg(CodigoEmpresa);
    // A search that is cancelled leaves the form as it was; a row that is picked reloads the form
    // through MostraDevolucao.
    if (!Pesquisa(sql, &DsNF, DBEdit1, true))
        return;
    if (QueryNF.Active() && !QueryNF.IsEmpty())
        MostraDevolucao(inteiroNFDev(&QueryNF, "nfcod"));
}
