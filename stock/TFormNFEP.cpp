/*
 * Production entry screen. An order is chosen, the produced and lost quantities are typed per
 * item, batches are assigned to items under batch control, and the entry is saved, reversed or
 * printed. The datasets and the rules live in Entrada, whose order, item and batch sources feed
 * the edits and grids. The screen calls into Entrada and refreshes through Entrada.OnMostra and
 * the item query's AfterScroll. DefineEstado switches the controls between entering and browsing,
 * and the enabled state of Gravar doubles as the entering flag for Escape and for posting batches.
 */
#include "stock/TFormNFEP.h"

#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/FiltrosTecla.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/ControlesCadastro.h"
#include "registers/RotinasCadastros.h"
#include "shell/RegistroTelas.h"
#include "stock/ComandosEstoque.h"
#include "core/TDMOP.h"
#include "stock/ControlesProducao.h"
#include "stock/TFormNFEPCalc.h"

TFormNFEP *FormNFEP = nullptr;

namespace {

// The grid's columns: field, caption.
constexpr std::pair<const char *, const char *> kColunas[] = {
    {"opiprocod", "Codigo"},      {"prodes", "Produto"},
    {"uvedes", "Embalagem"},      {"proref", "Referência"},
    {"custo", "Custo Cont."},     {"opiqtde", "Qtde. Solicitada"},
    {"opiqtdeate", "Qtde Já Prod."}, {"qtdeRestante", "Qtde. Restante"},
    {"qtde", "Qtde"},             {"opiqtdeperda", "Qtde. Perda"},
};

// Only qtde and opiqtdeperda are typed by the user. DefineEstado uses this pair to unlock and
// colour columns, and DBGrid3KeyPress uses it to filter keystrokes.
bool campoDigitado(const QString &campo)
{
    return campo == QLatin1String("qtde") || campo == QLatin1String("opiqtdeperda");
}

} // namespace

TFormNFEP::TFormNFEP(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormNFEP"));
    SetCaption(QStringLiteral("Entrada de Produção"));
    SetKeyPreview(true);
    resize(960, 640);

    ToolBar1 = kv::BarraPadrao(this,
                               {{&tbNovo, "tbNovo"}, {&tbGravar, "tbGravar"}, {&tbExcluir, "tbExcluir"},
                                {nullptr, ""}, {&tbBuscar, "tbBuscar"}, {&tbImprimir, "tbImprimir"}, {nullptr, ""},
                                {&tbSair, "tbSair"}},
                               53, 36);
    PanelTitulo = kv::PainelTituloEm(this, QString::fromUtf8(kv::TituloEntradaProducao));

    // The three header edits show the order code, launch time and employee code from the order
    // source, and they are set read-only just below.
    DBEdit1 = kv::EditComRotulo(this, &Entrada.DsOP, "DBEdit1", "opcod", QStringLiteral("Código"), 8, 80, 90);
    DBEdit2 = kv::EditComRotulo(this, &Entrada.DsOP, "DBEdit2", "opcadhorario", QStringLiteral("Dt Lanc."), 106, 80,
                                150);
    DBEdit3 = kv::EditComRotulo(this, &Entrada.DsOP, "DBEdit3", "opcadusuparcod", QStringLiteral("Funcionário"), 264,
                                80, 80);
    for (TDBEdit *e : {DBEdit1, DBEdit2, DBEdit3})
        e->SetReadOnly(true);
    EditFunParDes = kv::EditSimples(this, "EditFunParDes", 348, 96, 300, true);

    GroupBoxObs = new TGroupBox(this, QStringLiteral("Observação"));
    GroupBoxObs->SetName(QStringLiteral("GroupBoxObs"));
    GroupBoxObs->SetBounds(8, 124, 944, 68);
    Mobs = new TMemo(GroupBoxObs);
    Mobs->SetName(QStringLiteral("Mobs"));
    Mobs->SetBounds(8, 18, 928, 42);

    GroupBoxProdutos = new TGroupBox(this, QStringLiteral("Produtos"));
    GroupBoxProdutos->SetName(QStringLiteral("GroupBoxProdutos"));
    GroupBoxProdutos->SetBounds(8, 198, 944, 230);
    // Columns are added in kColunas order, so field order and titles are kept in that one table.
    DBGrid3 = kv::GradeEm(GroupBoxProdutos, "DBGrid3", &Entrada.DsOPI, 8, 18, 928, 204, {});
    for (const auto &[campo, titulo] : kColunas)
        DBGrid3->AddColumn(QLatin1String(campo))->Title()->SetCaption(QString::fromUtf8(titulo));

    GroupBoxLotes = new TGroupBox(this, QStringLiteral("Lotes"));
    GroupBoxLotes->SetName(QStringLiteral("GroupBoxLotes"));
    GroupBoxLotes->SetBounds(8, 432, 944, 180);
    PanelLote = new TPanel(GroupBoxLotes);
    PanelLote->SetName(QStringLiteral("PanelLote"));
    PanelLote->SetBounds(8, 18, 928, 46);
    EditLoteCod = kv::EditRotuladoEm(PanelLote, "EditLoteCod", "Lote", 4, 2, 80);
    bbLote = kv::BotaoBusca(PanelLote, "bbLote", 86, 18);
    EditLoteDes = kv::EditRotuladoEm(PanelLote, "EditLoteDes", "Descrição", 116, 2, 360, true);
    EditQtde = kv::EditRotuladoEm(PanelLote, "EditQtde", "Qtde.", 484, 2, 100);
    sbLote = new TSpeedButton(PanelLote, QStringLiteral("+"));
    sbLote->SetName(QStringLiteral("sbLote"));
    sbLote->SetBounds(590, 18, 24, 22);
    DBGridNFILote = kv::GradeEm(GroupBoxLotes, "DBGridNFILote", &Entrada.DSOPILote, 8, 68, 928, 104,
                                {{"opilotelotecod", "Código"},
                                 {"lotedes", "Lote"},
                                 {"lotepartida", "Partida"},
                                 {"opiloteqtde", "Qtde. já Prod."},
                                 {"qtde", "Qtde."}});
    // The batch grid only displays batches; they are added, changed and removed through the batch
    // panel above it.
    DBGridNFILote->SetReadOnly(true);

    // The batch is handled only when the lookup reports that a choice was made.
    bbLote->OnClick = [this](TObject *s) {
        if (m_lookupLote->ExecutarLookup(s))
            loteEscolhido();
    };
    // The lookup SQL is rebuilt on each call from the item under the cursor. Type 1 fetches a
    // description by code; any other type lists batches whose description matches. Both are
    // limited to that item's product, so product 42 puts loteprocod = 42 in the SQL. With the item
    // list closed or empty, the product is 0.
    m_lookupLote = new TCriadorLookup(EditLoteCod, {EditLoteDes}, bbLote, [this](QObject *, quint8 tipo, QString &sql) {
        const QString produto = QString::number(Entrada.QueryOPI.Active() && !Entrada.QueryOPI.IsEmpty()
                                                    ? Entrada.QueryOPI.FieldByName(QStringLiteral("opiprocod"))->AsInteger()
                                                    : 0);
        sql = tipo == 1 ? QStringLiteral("select lotedes as Descrição from lote where lotecod = :0 and loteprocod = ")
                              + produto
                        : QStringLiteral("select lotecod as Código,lotedes as Descrição,lotepartida as Partida, "
                                         "lotedtfab as Fabricacao,lotedtvenc as Vencimento from lote where "
                                         "Cast(lotedes as varchar(100)) like :0 and loteprocod = ")
                              + produto + QStringLiteral(" order by Descrição");
    });

    // Through OnMostra, Entrada refreshes the observation, employee name, item count and batch
    // panel here.
    Entrada.OnMostra = [this] { MostraOrdem(); };
    // Every move in the item list refilters the batches and updates the batch panel and the row
    // lock.
    Entrada.QueryOPI.AfterScroll = [this](TDataSet *d) { QueryOPIAfterScroll(d); };

    OnCreate = [this](TObject *s) { FormCreate(s); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState sh) { FormKeyDown(s, k, sh); };
    OnKeyPress = [this](TObject *s, QChar &k) { FormKeyPress(s, k); };
    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbImprimir->OnClick = [this](TObject *s) { tbImprimirClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    // Leaving a column and leaving the grid both run the check, so a produced quantity above the
    // planned one is caught either way.
    DBGrid3->OnColExit = [this](TObject *s) { DBGrid3ColExit(s); };
    DBGrid3->OnExit = [this](TObject *s) { DBGrid3ColExit(s); };
    DBGrid3->OnKeyPress = [this](TObject *s, QChar &k) { DBGrid3KeyPress(s, k); };
    DBGrid3->OnDrawColumnCell = [this](TObject *s, const QRect &r, int c, TColumn *col, TGridDrawState st) {
        DBGrid3DrawColumnCell(s, r, c, col, st);
    };
    EditQtde->OnKeyPress = [this](TObject *s, QChar &k) { EditQtdeKeyPress(s, k); };
    EditQtde->OnEnter = [](TObject *s) { EntraCampo(s); };
    EditQtde->OnExit = [](TObject *s) { SaiCampo(s); };
    sbLote->OnClick = [this](TObject *s) { sbLoteClick(s); };
    Mobs->OnKeyPress = [](TObject *, QChar &k) { TiraAcento(k); };
}

TFormNFEP::~TFormNFEP()
{
    if (FormNFEP == this)
        FormNFEP = nullptr;
}

void TFormNFEP::FormCreate(TObject *Sender)
{
    TFormBase::FormCreate(Sender);
    // The screen starts browsing, and save, reverse and print stay off even if DefineEstado
    // enabled print or reverse for an order already chosen.
    DefineEstado(false);
    for (TToolButton *b : {tbGravar, tbExcluir, tbImprimir})
        b->setEnabled(false);
}

void TFormNFEP::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    DBEdit1->SetFocus();
}

void TFormNFEP::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    if (Key == VK_ESCAPE) {
        // Key is cleared so the Escape goes no further.
        Key = 0;
        // A disabled Gravar means no entry is in progress, so Escape closes the screen.
        if (!tbGravar->isEnabled()) {
            Close();
            return;
        }
        // While entering, Escape asks whether to give up; on yes, Entrada drops the entry and the
        // screen returns to browsing.
        if (kv::confirmaDesistencia()) {
            Entrada.Desiste();
            DefineEstado(false);
        }
    } else if (Key == VK_F1) {
        Application().HelpContext(0);
    }
}

void TFormNFEP::FormKeyPress(TObject *Sender, QChar &Key)
{
    // Enter in the batch quantity posts the batch; it must reach the field.
    QWidget *foco = ActiveControl() ? ActiveControl()->Widget() : nullptr;
    if (foco == EditQtde)
        return;
    TFormBase::FormKeyPress(Sender, Key);
}

void TFormNFEP::DefineEstado(bool entrando)
{
    // Entering enables the batch controls, the products group and Gravar. The batch description
    // and employee name stay read-only in the info colour in both states.
    HabilitarControlesSemCor({bbLote, sbLote, GroupBoxProdutos, tbGravar}, entrando);
    HabilitarControles({EditLoteCod, EditQtde}, entrando, clWindow);
    HabilitarControles({EditLoteDes, EditFunParDes}, false, clInfoBk);
    // Print and reverse need a chosen order (Ordem above 0) and no entry in progress; reverse also
    // needs the order to be reversible.
    const bool ordem = Entrada.Ordem() > 0;
    tbNovo->setEnabled(!entrando);
    tbBuscar->setEnabled(!entrando);
    tbImprimir->setEnabled(!entrando && ordem);
    // A produced order, or an open one with a partial entry, is reversed.
    tbExcluir->setEnabled(!entrando && ordem && kv::OrdemProducaoEstornavel(Entrada.Ordem(), CodigoEmpresa));
    Mobs->SetReadOnly(!entrando);
    Entrada.DsOPI.AutoEdit = entrando;
    for (int i = 0; i < DBGrid3->ColumnCount(); ++i) {
        TColumn *c = DBGrid3->Columns(i);
        const QString campo = c->FieldName();
        // Typed columns follow the state in both writability and colour, and the listed fixed
        // columns are always read-only. Other columns, such as custo and uvedes, are not touched
        // here.
        if (campoDigitado(campo)) {
            c->SetReadOnly(!entrando);
            c->SetColor(entrando ? clWindow : clInfoBk);
        } else if (campo == QLatin1String("opiprocod") || campo == QLatin1String("prodes")
                   || campo == QLatin1String("opiqtde") || campo == QLatin1String("opiqtdeate")
                   || campo == QLatin1String("qtdeRestante")) {
            c->SetReadOnly(true);
        }
    }
    DBGrid3->SetReadOnly(!entrando);
    // Entering re-applies the batch visibility and row lock for the current item.
    if (entrando && Entrada.QueryOPI.Active())
        QueryOPIAfterScroll(&Entrada.QueryOPI);
}

void TFormNFEP::MostraOrdem()
{
    Mobs->SetText(Entrada.Observacao);
    EditFunParDes->SetText(Entrada.NomeFuncionario);
    // Status panel 2 shows the item count, which is 0 while the item query is closed.
    StatusBar1->Panels(2)->SetText(QStringLiteral("Qtde de Ítens: ")
                                   + QString::number(Entrada.QueryOPI.Active() ? Entrada.QueryOPI.RecordCount() : 0));
    if (Entrada.QueryOPI.Active())
        QueryOPIAfterScroll(&Entrada.QueryOPI);
    else
        GroupBoxLotes->setVisible(false);
}

void TFormNFEP::tbNovoClick(TObject *)
{
    // The search lists only this company's orders with status AA or SP, newest first. If no order
    // is picked, Abort stops the block before Escolhe runs.
    const bool escolhida = kv::ComAviso([this] {
        if (!Pesquisa(QStringLiteral("select opcod,opempparcod,pardes as usuario,opcadhorario as DtLanc,opsta as status "
                                     "from op join par on (opcadusuparcod = parcod) where cast(opcod as varchar(254)) "
                                     "like :0 and opsta in ('AA','SP') and opempparcod = ")
                          + QString::number(CodigoEmpresa) + QStringLiteral(" order by opcod desc "),
                      &Entrada.DsOP, nullptr, true))
            Abort();
        Entrada.Escolhe(Entrada.Ordem());
    });
    // Entering starts only when an order was picked and Entrada reports that an entry is in
    // progress; otherwise the screen stays browsing.
    DefineEstado(escolhida && Entrada.Entrando());
    if (Entrada.Entrando())
        DBGrid3->SetFocus();
}

void TFormNFEP::tbBuscarClick(TObject *)
{
    // Buscar only locates an order to print or reverse, so the screen always returns to browsing
    // afterwards.
    kv::ComAviso([this] {
        // Produced orders and open ones with a partial entry to reverse.
        Pesquisa(QStringLiteral("select opcod,opempparcod,pardes as Usuário,opcadhorario from op join par on parcod = "
                                "opcadusuparcod where cast(opcod as varchar(254)) like :0 and ")
                     + kv::CondicaoOPEstornavel() + QStringLiteral(" and opempparcod=")
                     + QString::number(CodigoEmpresa) + QStringLiteral(" order by opcod desc"),
                 &Entrada.DsOP, nullptr, true);
    });
    DefineEstado(false);
}

void TFormNFEP::tbGravarClick(TObject *)
{
    // gravou stays false unless Grava returns true, and in that case the entry stays open for
    // correction.
    bool gravou = false;
    kv::ComAviso([this, &gravou] { gravou = Entrada.Grava(Mobs->Text()); });
    if (!gravou)
        return;
    DefineEstado(false);
    Mensagem(QStringLiteral("Entrada de produção gravada com sucesso!"), 8);
}

void TFormNFEP::tbExcluirClick(TObject *)
{
    kv::ComAviso([this] { Entrada.Estorna(); });
    DefineEstado(false);
}

void TFormNFEP::tbImprimirClick(TObject *)
{
    kv::ComAviso([this] { Entrada.Imprime(); });
}

void TFormNFEP::QueryOPIAfterScroll(TDataSet *DataSet)
{
    Entrada.FiltraLotes();
    // The batch panel shows only for a non-empty item whose usacontrolelote is S.
    const bool vazio = !DataSet->Active() || DataSet->IsEmpty();
    GroupBoxLotes->setVisible(
        !vazio && DataSet->FieldByName(QStringLiteral("usacontrolelote"))->AsString().trimmed() == QLatin1String("S"));
    // While entering, an item with nothing left to produce locks the grid. For example, 10 planned
    // and 10 already produced give a qtdeRestante of zero.
    if (Entrada.Entrando())
        DBGrid3->SetReadOnly(vazio || DataSet->FieldByName(QStringLiteral("qtdeRestante"))->AsDecimal().isZero());
}

void TFormNFEP::DBGrid3ColExit(TObject *)
{
    TDataSet *itens = &Entrada.QueryOPI;
    // Only a row currently in edit is checked.
    if (!itens->Active() || itens->State() != dsEdit)
        return;
    // Empty fields count as 0. With 10 planned and 12 produced, the message is shown, focus
    // returns to the grid and Abort stops the exit.
    if (kv::DecimalOuZero(itens->FieldByName(QStringLiteral("opiqtdeate")))
        > kv::DecimalOuZero(itens->FieldByName(QStringLiteral("opiqtde")))) {
        Mensagem(QStringLiteral("A quantidade produzida não pode ser maior que a quantidade que se planejava produzir"),
                 8);
        DBGrid3->SetFocus();
        Abort();
    }
}

void TFormNFEP::DBGrid3KeyPress(TObject *, QChar &Key)
{
    const TField *campo = DBGrid3->SelectedField();
    if (!campo)
        return;
    // A space in the produced column opens the calculator instead of typing, and Key is cleared so
    // no space is entered.
    if (Key == QLatin1Char(' ') && campo->FieldName() == QLatin1String("opiqtdeate")) {
        Key = QChar();
        AbreCalculadora();
        return;
    }
    // Keystrokes in the typed columns are filtered as numbers against the cell's current text.
    if (campoDigitado(campo->FieldName()))
        FiltraValor(Key, campo->AsString(), false, false);
}

void TFormNFEP::AbreCalculadora()
{
    // The calculator opens only while entering and only with a current item.
    if (!Entrada.Entrando() || !Entrada.QueryOPI.Active() || Entrada.QueryOPI.IsEmpty())
        return;
    TFormNFEPCalc calculadora(this);
    calculadora.Produto = Entrada.QueryOPI.FieldByName(QStringLiteral("opiprocod"))->AsInteger();
    // The calculator finds the produced packaging by its sub-segment, the
    // key of the per-company product view.
    calculadora.Embalagem =
        RetornaValor(QStringLiteral("select uvessegcod from uve where uvecod = :0"),
                     Entrada.QueryOPI.FieldByName(QStringLiteral("uvecod"))->AsInteger())
            .toInt();
    // Only OK with a positive quantity changes the item; a cancel or a zero leaves it as it was.
    if (calculadora.ShowModal() == mrOk && calculadora.Quantidade > kv::Decimal())
        kv::ComAviso([&] { Entrada.DefineProduzida(calculadora.Quantidade); });
}

void TFormNFEP::DBGrid3DrawColumnCell(TObject *, const QRect &Rect, int, TColumn *Column, int State)
{
    // Rows whose QtdeCompleta is S are drawn in the 0x008000 colour; all other rows are drawn in
    // black.
    const bool completa =
        Entrada.QueryOPI.FieldByName(QStringLiteral("QtdeCompleta"))->AsString() == QLatin1String("S");
    DesenhaCelula(DBGrid3, completa ? TColor(0x008000) : clBlack, Rect, this, State, Column);
}

void TFormNFEP::loteEscolhido()
{
    const QString texto = EditLoteCod->Text().trimmed();
    // A code not yet on the item returns here, leaving the panel filled and ready for a quantity.
    // An existing batch asks what to do: alter loads its quantity, delete removes it, and any
    // other answer clears the panel.
    if (texto.isEmpty() || !Entrada.ExisteLote(StrToInt(texto)))
        return;
    const QString escolha = RegistroExistente();
    if (escolha == QLatin1String("mrAlterar")) {
        // The quantity is shown with up to four decimals and no trailing zeros, so 2.5000 appears
        // as 2.5.
        EditQtde->SetText(Entrada.QOPILote.FieldByName(QStringLiteral("qtde"))->AsDecimal().format(u"0.####"));
        EditQtde->SetFocus();
        return;
    }
    if (escolha == QLatin1String("mrExcluir"))
        Entrada.ExcluiLote(StrToInt(texto));
    limpaLote();
}

void TFormNFEP::EditQtdeKeyPress(TObject *, QChar &Key)
{
    // Enter posts the batch; FormKeyPress passes this edit by so that Enter reaches this handler.
    if (Key == QChar(VK_RETURN)) {
        Key = QChar();
        LancaLote();
        return;
    }
    FiltraValor(Key, EditQtde->Text(), false, false);
}

void TFormNFEP::LancaLote()
{
    const QString codigo = EditLoteCod->Text().trimmed();
    if (codigo.isEmpty()) {
        Mensagem(QStringLiteral("Informe o Lote."), 4);
        EditLoteCod->SetFocus();
        return;
    }
    const std::optional<kv::Decimal> qtde = kv::NumeroDoEdit(EditQtde);
    // A quantity that is missing, unparseable, zero or negative is refused, and focus returns to
    // the edit.
    if (!qtde || *qtde <= kv::Decimal()) {
        Mensagem(QStringLiteral("Informe a Quantidade."), 4);
        EditQtde->SetFocus();
        return;
    }
    // Outside an entry, the batch is not posted and no message is shown.
    if (!tbGravar->isEnabled())
        return;
    // The panel is cleared only when the post went through, so a refused batch keeps its values
    // for correction.
    if (!kv::ComAviso([&] { Entrada.LancaLote(StrToInt(codigo), *qtde); }))
        return;
    limpaLote();
}

void TFormNFEP::limpaLote()
{
    EditLoteCod->Clear();
    EditLoteDes->Clear();
    EditQtde->Clear();
    // Focus returns to the code field, ready for the next batch.
    EditLoteCod->SetFocus();
}

void TFormNFEP::sbLoteClick(TObject *)
{
    kv::MostraTela(QStringLiteral("TFormLote"));
}
