/*
 * Maintains production orders: new, alter, save, delete, search and print. The order's data and
 * rules live in Ordem, and this form moves values between its edits and Ordem. Items are entered
 * on the first tab. A product is found by code, reference or barcode, depending on a mode that
 * bbseta cycles and that is kept in the registry between openings. The product's stock figures are
 * then loaded, and Enter in the quantity hands an ItemDigitado to Ordem.IncluiItem. The second tab
 * lists the items and their raw materials. DsOPStateChange decides which controls are enabled, and
 * it runs on every state change of DsOP and again after each toolbar action.
 */
#include "stock/TFormOP.h"

#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/FiltrosTecla.h"
#include "core/Mensagem.h"
#include "core/Privilegios.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TRegistroWindows.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/ControlesCadastro.h"
#include "registers/RotinasCadastros.h"
#include "stock/ControlesProducao.h"
#include "stock/TFormOPIncluiMPReprocesso.h"

TFormOP *FormOP = nullptr;

namespace {

// The registry key holding bbPro's caption (Pro., Ref. or C.B.). It is written when the form is
// destroyed and read back in FormCreate, so the search mode survives between openings.
const QString kModoRegistro = QStringLiteral("pv_bbpro_Caption");

// Blank text gives 0 instead of reaching StrToInt. Any other text is converted as it stands.
int codigo(const TEdit *e)
{
    const QString t = e->Text().trimmed();
    return t.isEmpty() ? 0 : StrToInt(t);
}

} // namespace

TFormOP::TFormOP(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormOP"));
    SetCaption(QStringLiteral("Manutenção de Ordens de Produção"));
    SetKeyPreview(true);
    resize(960, 660);
    // The panel added here lets MostraOrdem write the item count into panel 3; tbNovoClick clears
    // panel 2.
    StatusBar1->AddPanel(150);

    ToolBar1 = kv::BarraPadrao(this,
                               {{&tbNovo, "tbNovo"}, {&tbAlterar, "tbAlterar"}, {&tbGravar, "tbGravar"},
                                {&tbExcluir, "tbExcluir"}, {nullptr, ""}, {&tbBuscar, "tbBuscar"},
                                {&tbImprimir, "tbImprimir"}, {nullptr, ""}, {&tbSair, "tbSair"}},
                               53, 36);
    PanelTitulo = kv::PainelTituloEm(this, QStringLiteral("MANUTENÇÃO DE ORDENS DE PRODUÇÃO [23.09.11.1]"));

    PanelCodigo = new TPanel(this);
    PanelCodigo->SetName(QStringLiteral("PanelCodigo"));
    PanelCodigo->SetBounds(8, 96, 220, 22);
    DBEdit1 = kv::EditComRotulo(this, &Ordem.DsOP, "DBEdit1", "opcadusuparcod", QStringLiteral("Funcinário"), 240, 80,
                                80);
    DBEdit1->SetReadOnly(true);
    EditPardes = kv::EditSimples(this, "EditPardes", 324, 96, 300, true);
    DBEditData = kv::EditComRotulo(this, &Ordem.DsOP, "DBEditData", "opcadhorario", QStringLiteral("Data de Lanc."),
                                   632, 80, 160);
    DBEditData->SetReadOnly(true);
    GroupBoxObs = new TGroupBox(this, QStringLiteral("Observação"));
    GroupBoxObs->SetName(QStringLiteral("GroupBoxObs"));
    GroupBoxObs->SetBounds(8, 124, 944, 72);
    MemoObs = new TMemo(GroupBoxObs);
    MemoObs->SetName(QStringLiteral("MemoObs"));
    MemoObs->SetBounds(8, 20, 928, 44);

    PageControl2 = new TPageControl(this);
    PageControl2->SetName(QStringLiteral("PageControl2"));
    PageControl2->SetBounds(8, 202, 944, 426);
    TabSheet1 = new TTabSheet(PageControl2, QStringLiteral("Incluir Ítens"));
    TabSheet1->SetName(QStringLiteral("TabSheet1"));
    TabSheet2 = new TTabSheet(PageControl2, QStringLiteral("Itens da Ordem de Produção"));
    TabSheet2->SetName(QStringLiteral("TabSheet2"));

    Editcodpro = kv::EditRotuladoEm(TabSheet1, "Editcodpro", "Produto", 8, 8, 80);
    bbPro = new TBitBtn(TabSheet1, QStringLiteral("Pro."));
    bbPro->SetName(QStringLiteral("bbPro"));
    bbPro->SetBounds(90, 24, 44, 22);
    bbseta = new TBitBtn(TabSheet1, QStringLiteral("v"));
    bbseta->SetName(QStringLiteral("bbseta"));
    bbseta->SetBounds(136, 24, 20, 22);
    EditProDes = kv::EditRotuladoEm(TabSheet1, "EditProDes", "Descrição", 164, 8, 330, true);
    EditEmb = kv::EditOcultoEm(TabSheet1, "EditEmb");
    EditEmbDes = kv::EditRotuladoEm(TabSheet1, "EditEmbDes", "Embalagem", 502, 8, 150, true);
    EditProRef = kv::EditRotuladoEm(TabSheet1, "EditProRef", "Referência", 660, 8, 140, true);
    EditEstoque = kv::EditRotuladoEm(TabSheet1, "EditEstoque", "Estoque", 8, 54, 90, true);
    Editqtderes = kv::EditRotuladoEm(TabSheet1, "Editqtderes", "Reservada", 106, 54, 90, true);
    EditqtdeBloq = kv::EditRotuladoEm(TabSheet1, "EditqtdeBloq", "Bloqueada", 204, 54, 90, true);
    EditqtdeDisp = kv::EditRotuladoEm(TabSheet1, "EditqtdeDisp", "Disponível", 302, 54, 90, true);
    EditQtdeProAcab = kv::EditRotuladoEm(TabSheet1, "EditQtdeProAcab", "Qtde. Produto Acabado", 400, 54, 150, true);
    EditQtde = kv::EditRotuladoEm(TabSheet1, "EditQtde", "Quantidade", 558, 54, 100);
    EditQtdeAte = kv::EditOcultoEm(TabSheet1, "EditQtdeAte");
    bbMPReprocesso = new TBitBtn(TabSheet1, QStringLiteral("Reprocesso"));
    bbMPReprocesso->SetName(QStringLiteral("bbMPReprocesso"));
    bbMPReprocesso->SetBounds(676, 68, 110, 26);
    // The raw materials of the product being included, with the reprocessing ones added by the
    // dialog. DBGridProMPDblClick tells the two kinds apart by the fazParteDaComposicao field.
    DBGridProMP = kv::GradeEm(TabSheet1, "DBGridProMP", &Ordem.DsProMP, 8, 104, 920, 282,
                              {{"prompmpcod", "Código"},
                               {"prodes", "Produto"},
                               {"uvedes", "Embalagem"},
                               {"proref", "Referência"},
                               {"prompmpqtde", "Qtde.Mat.Prima"},
                               {"qtdedisp", "Qtde.Disp"},
                               {"qtdeFin", "Qtde.Final"}});
    DBGrid2 = kv::GradeEm(TabSheet2, "DBGrid2", &Ordem.DsOPI, 8, 8, 920, 180,
                          {{"opiprocod", "Código"},
                           {"prodes", "Produto"},
                           {"uvedes", "Embalagem"},
                           {"proref", "Referência"},
                           {"opiproacabqtde", "Qtde. Produto Acabado"},
                           {"opiqtde", "Quantidade"},
                           {"opiqtdeate", "Qtde. Atendida"}});
    DBGridOpiMp = kv::GradeEm(TabSheet2, "DBGridOpiMp", &Ordem.DsOpiMp, 8, 196, 920, 190,
                              {{"opimpprocod", "Código"},
                               {"prodes", "Matéria-Prima"},
                               {"uvedes", "Embalagem"},
                               {"proref", "Referência"},
                               {"opimpqtde", "Qtde.Mat.Prima"},
                               {"qtdedisp", "Qtde.Disp"},
                               {"qtdeFin", "Qtde.Final"}});

    // Ordem calls back here to refresh the header controls. The state-change and scroll hooks keep
    // the buttons and the raw-material grid in step with the datasets.
    Ordem.OnMostra = [this] { MostraOrdem(); };
    Ordem.DsOP.OnStateChange = [this](TDataSource *s) { DsOPStateChange(s); };
    Ordem.QueryOPI.AfterScroll = [this](TDataSet *d) { QueryOPIAfterScroll(d); };

    OnCreate = [this](TObject *s) { FormCreate(s); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    // Saved on destroy, so the next opening starts in the last search mode chosen.
    OnDestroy = [this](TObject *) { GravaRegistro(kModoRegistro, bbPro->Caption()); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState sh) { FormKeyDown(s, k, sh); };
    OnKeyPress = [this](TObject *s, QChar &k) { FormKeyPress(s, k); };
    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbImprimir->OnClick = [this](TObject *s) { tbImprimirClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    bbseta->OnClick = [this](TObject *s) { bbsetaClick(s); };
    bbPro->OnClick = [this](TObject *s) { bbProClick(s); };
    bbMPReprocesso->OnClick = [this](TObject *s) { bbMPReprocessoClick(s); };
    Editcodpro->OnEnter = [this](TObject *s) { EditcodproEnter(s); };
    Editcodpro->OnChange = [this](TObject *s) { EditcodproChange(s); };
    Editcodpro->OnExit = [this](TObject *s) { EditcodproExit(s); };
    Editcodpro->OnKeyPress = [this](TObject *s, QChar &k) { EditcodproKeyPress(s, k); };
    EditQtde->OnKeyPress = [this](TObject *s, QChar &k) { EditQtdeKeyPress(s, k); };
    EditQtde->OnKeyUp = [this](TObject *s, quint16 &, TShiftState) { EditQtdeKeyUp(s); };
    EditQtde->OnEnter = [](TObject *s) { EntraCampo(s); };
    EditQtde->OnExit = [](TObject *s) { SaiCampo(s); };
    MemoObs->OnKeyPress = [](TObject *, QChar &k) { TiraAcento(k); };
    DBGrid2->OnDblClick = [this](TObject *s) { DBGrid2DblClick(s); };
    DBGridProMP->OnDblClick = [this](TObject *s) { DBGridProMPDblClick(s); };
}

TFormOP::~TFormOP()
{
    // The global is cleared only when it points to this instance, so destroying another instance
    // leaves it alone.
    if (FormOP == this)
        FormOP = nullptr;
}

void TFormOP::FormCreate(TObject *Sender)
{
    TFormBase::FormCreate(Sender);
    // The privileges are read once at creation. DsOPStateChange uses them each time it sets the
    // buttons.
    VerificaPrivilegios(PodeIncluir, PodeAlterar, PodeExcluir);
    const QString modo = LeRegistro(kModoRegistro);
    // An empty stored value keeps the constructor's "Pro." caption.
    if (!modo.isEmpty())
        bbPro->SetCaption(modo);
}

void TFormOP::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    IniciaForm(this, &Ordem.DsOP);
    // Ordem is shown with 0 at opening. DsOPStateChange is then called directly, so the buttons
    // and edits match the initial state before any dataset change fires.
    Ordem.Mostra(0);
    PageControl2->SetActivePageIndex(0);
    DsOPStateChange(&Ordem.DsOP);
}

void TFormOP::FormClose(TObject *Sender, TCloseAction &Action)
{
    // The item and raw-material queries are closed together with the order's.
    FechaForm(this, &Ordem.QueryOP);
    Ordem.QueryOPI.Close();
    Ordem.QOpiMp.Close();
    TFormBase::FormClose(Sender, Action);
}

void TFormOP::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    // Escape is noted before TeclaForm, which receives Key by reference. If Escape ended the
    // editing, the controls are set again for browsing.
    const bool esc = Key == VK_ESCAPE;
    TeclaForm(&Ordem.DsOP, Key, PageControl2, this);
    if (esc && !editando())
        DsOPStateChange(&Ordem.DsOP);
}

void TFormOP::FormKeyPress(TObject *Sender, QChar &Key)
{
    // Enter in the quantity includes the item; it must reach the field.
    QWidget *foco = ActiveControl() ? ActiveControl()->Widget() : nullptr;
    if (foco == EditQtde)
        return;
    TFormBase::FormKeyPress(Sender, Key);
}

void TFormOP::DsOPStateChange(TDataSource *Sender)
{
    const bool edicao = editando();
    HabilitaBotoes(Sender, this, PodeIncluir, PodeExcluir, PodeAlterar);
    // Overrides HabilitaBotoes for delete, which needs a browsed, existing order (number above 0)
    // and the privilege.
    tbExcluir->setEnabled(!edicao && Ordem.Ordem() > 0 && PodeExcluir);
    MemoObs->SetReadOnly(!edicao);
    // The search, reprocessing and mode buttons work only while editing. The description and stock
    // edits are always read-only, in the info colour.
    HabilitarControlesSemCor({bbPro, bbMPReprocesso, bbseta}, edicao);
    HabilitarControles({Editcodpro, EditQtde}, edicao, clWindow);
    HabilitarControles({EditProDes, EditEmbDes, EditProRef, EditEstoque, Editqtderes, EditqtdeBloq, EditqtdeDisp,
                        EditQtdeProAcab},
                       false, clInfoBk);
}

void TFormOP::MostraOrdem()
{
    MemoObs->SetText(Ordem.Observacao);
    EditPardes->SetText(Ordem.NomeFuncionario);
    MostraCodigo(this, &Ordem.QueryOP);
    StatusBar1->Panels(3)->SetText(QStringLiteral("Qtde de Ítens: ") + QString::number(Ordem.QuantidadeItens()));
}

void TFormOP::tbNovoClick(TObject *)
{
    // If Novo throws, ComAviso reports it and the inclusion area is left as it was.
    if (!kv::ComAviso([this] { Ordem.Novo(); }))
        return;
    StatusBar1->Panels(2)->SetText(QString());
    LimpaInclusao();
    PageControl2->SetActivePageIndex(0);
    Editcodpro->SetFocus();
}

void TFormOP::tbAlterarClick(TObject *)
{
    if (!kv::ComAviso([this] { Ordem.Altera(); }))
        return;
    LimpaInclusao();
    PageControl2->SetActivePageIndex(0);
    Editcodpro->SetFocus();
}

void TFormOP::tbGravarClick(TObject *)
{
    // The state is set again even when saving failed, so the buttons follow whatever state Ordem
    // is left in.
    kv::ComAviso([this] { Ordem.Grava(MemoObs->Text()); });
    DsOPStateChange(&Ordem.DsOP);
}

void TFormOP::tbExcluirClick(TObject *)
{
    kv::ComAviso([this] { Ordem.Exclui(); });
    DsOPStateChange(&Ordem.DsOP);
}

void TFormOP::tbBuscarClick(TObject *)
{
    // Only orders of the current company with status AA or SP are listed. The typed text is
    // matched with like against the order number cast to text, and the status column picks each
    // row's colour.
    PesquisaFiltro(QStringLiteral("select opcod,opempparcod,pardes as usuario ,opcadhorario as DtLanc,opsta as status "
                                  "from op join par on (opcadusuparcod = parcod) where cast(opcod as varchar(254)) like "
                                  ":0 and opsta in ('AA','SP') and opempparcod=")
                       + QString::number(CodigoEmpresa) + QStringLiteral(" order by opcod"),
                   &Ordem.DsOP, QStringLiteral("status"), {QStringLiteral("AA"), QStringLiteral("SP")},
                   {TColor(0x0000FF), TColor(0x000080)}, nullptr, true, false);
    DsOPStateChange(&Ordem.DsOP);
}

void TFormOP::tbImprimirClick(TObject *)
{
    kv::ComAviso([this] { Ordem.Imprime(); });
}

void TFormOP::bbsetaClick(TObject *)
{
    const QString atual = bbPro->Caption();
    // Cycles Pro. → Ref. → C.B. → Pro.; any other caption goes back to Pro.
    bbPro->SetCaption(atual == QLatin1String("Pro.")   ? QStringLiteral("Ref.")
                      : atual == QLatin1String("Ref.") ? QStringLiteral("C.B.")
                                                       : QStringLiteral("Pro."));
}

void TFormOP::bbProClick(TObject *)
{
    if (!editando())
        return;
    // The search is by description and lists only products that have raw materials (promp),
    // packagings available for entry and stock in the current company. Estoque is stock less
    // reserved, blocked, pending and divergent: for example 100 - 10 - 5 - 0 - 2 = 83.
    const QString sql = QStringLiteral("select distinct procod as Código,uvecod as EmbCod,proref as Referencia, prodes "
                                       "as Descrição,uvedes as Embalagem, estqtde as Qtde,estqtderes as Qtde_res,"
                                       "estqtdebloq as Qtde_bloq, estqtdediverg as Qtde_diverg, ((estqtde - estqtderes "
                                       "- estqtdebloq - estqtdepend - estqtdediverg)) as Estoque from pro join est on "
                                       "estprocod = procod join uve on uveprocod = estprocod and uvedispentr = 'S' and "
                                       "estempparcod = ")
                        + QString::number(CodigoEmpresa)
                        + QStringLiteral(" join promp on procod = prompprocod join marcas on marcascod= promarcascod "
                                         "where PRODES like :0 order by Descrição");
    // Only a chosen row fills the code and the dependent edits and loads the product.
    if (Localiza(nullptr, {Editcodpro}, {EditEmb, EditProRef, EditProDes, EditEmbDes}, sql, false, true, true))
        TomaProduto();
}

void TFormOP::EditcodproEnter(TObject *)
{
    SaiCampoCodigo(Editcodpro, {EditProRef, EditProDes, EditEmb, EditEmbDes});
    EntraCampo(Editcodpro);
}

void TFormOP::EditcodproChange(TObject *)
{
    VerificaCodigoAlterado(Editcodpro, {EditProRef, EditProDes, EditEmb, EditEmbDes});
}

void TFormOP::EditcodproKeyPress(TObject *, QChar &Key)
{
    EspacoBusca(Editcodpro, Key, &Ordem.QueryOP, bbPro);
    // Only digits pass in product-code mode; reference and barcode modes take any character. A key
    // already cleared by EspacoBusca is left as it is.
    if (!Key.isNull() && bbPro->Caption() == QLatin1String("Pro."))
        SoNumero(Key);
}

void TFormOP::EditcodproExit(TObject *)
{
    SaiCampo(Editcodpro);
    const QString texto = Editcodpro->Text().trimmed();
    const QList<QWidget *> dependentes{EditProRef, EditProDes, EditEmb, EditEmbDes};
    // The same code as the one remembered means the same product; leading zeros are ignored, so
    // "007" matches "7". In that case the dependent texts are kept and nothing is reloaded.
    if (!texto.isEmpty() && TiraZerosEsquerda(texto) == CodigoLembrado) {
        GuardaTextos(kv::Edits(dependentes), QStringLiteral("p"));
        return;
    }
    // A blank code clears the dependents and loads nothing.
    if (texto.isEmpty()) {
        for (QWidget *w : dependentes)
            static_cast<TEdit *>(w)->Clear();
        return;
    }
    kv::ComAviso([&] {
        // When the packaging is already known and the mode is product code, one query fills the
        // descriptions and the product is taken directly.
        if (!EditEmb->Text().trimmed().isEmpty() && bbPro->Caption() == QLatin1String("Pro.")) {
            const QVariantList linha =
                RetornaValor(QStringLiteral("select proref,prodes, uvedes from pro join uve on uvecod = :0 and "
                                            "uveprocod = procod join promp on procod = prompprocod where procod = :1"),
                             QVariantList{codigo(EditEmb), StrToInt(texto)})
                    .toList();
            EditProRef->SetText(linha.value(0).toString());
            EditProDes->SetText(linha.value(1).toString());
            EditEmbDes->SetText(linha.value(2).toString());
            TomaProduto();
            return;
        }
        const QString modo = bbPro->Caption();
        const bool barras = modo == QLatin1String("C.B.");
        const QString condicao = modo == QLatin1String("Ref.") ? QStringLiteral(" proref = Cast(:0 as VarChar(254)) ")
                                 : barras                      ? QStringLiteral("uvecodbar = Cast(:0 as VarChar(254)) ")
                                                               : QStringLiteral(" procod = cast(:0 as integer)");
        // The typed barcode narrows the count of packagings for sale, as a
        // bound value like every typed text.
        const QString restricao = barras ? QStringLiteral(" and uvecodbar= Cast(:0 as VarChar(254)) ") : QString();
        // In barcode mode :0 appears twice in the text, and a value is supplied for each
        // occurrence.
        QVariantList valores;
        if (barras)
            valores << texto;
        valores << texto;
        const auto achado = AbreConsulta(
            QStringLiteral("select prodes,uvecod,uvedes, ( select cast(count(u.uvecod) as integer) from uve as u where "
                           "u.uveprocod = procod and u.uvedispven = 'S' ")
                + restricao
                + QStringLiteral(" ) as qtde, procod,proref from pro join marcas on marcascod = promarcascod join uve "
                                 "on procod = uveprocod and uvedispentr = 'S' join promp on procod = prompprocod join "
                                 "est on estprocod = uveprocod and estempparcod = ")
                + QString::number(CodigoEmpresa) + QStringLiteral(" where ") + condicao + QStringLiteral(" limit 1"),
            valores);
        // This covers codes that match nothing, and also products without raw materials, stock or
        // a packaging available for entry, because the joins drop those.
        if (achado->IsEmpty()) {
            // Not found: the search, and the product it takes goes on as one
            // chosen with the search button.
            bbProClick(bbPro);
            return;
        }
        const int produto = achado->FieldByName(QStringLiteral("procod"))->AsInteger();
        Editcodpro->SetText(QString::number(produto));
        EditProRef->SetText(achado->FieldByName(QStringLiteral("proref"))->AsString());
        EditProDes->SetText(achado->FieldByName(QStringLiteral("prodes"))->AsString());
        // qtde counts the packagings for sale. With exactly one, it is taken directly. With none
        // or several, the product's packagings are listed, and cancelling that list leaves without
        // loading.
        if (achado->FieldByName(QStringLiteral("qtde"))->AsInteger() == 1) {
            EditEmb->SetText(achado->FieldByName(QStringLiteral("uvecod"))->AsString());
            EditEmbDes->SetText(achado->FieldByName(QStringLiteral("uvedes"))->AsString());
        } else if (!Localiza(nullptr, {Editcodpro, EditEmb}, {EditProRef, EditProDes, EditEmbDes},
                             QStringLiteral("select procod as Código,uvecod as Emb,proref as Referencia,prodes as "
                                            "Descrição,uvedes as Embalagem,uveun as UN,uvemult as Mult,uvecodbar as "
                                            "CodBarras from pro join uve on uveprocod = procod and uvedispentr = 'S' "
                                            "join est on estprocod = procod and estempparcod = ")
                                 + QString::number(CodigoEmpresa) + QStringLiteral(" where procod = ")
                                 + QString::number(produto)
                                 + QStringLiteral(" and prodes like :0 order by Descrição"),
                             false, true, true)) {
            return;
        }
        TomaProduto();
    });
}

void TFormOP::TomaProduto()
{
    const int produto = codigo(Editcodpro);
    // The product is already an item. Alter puts the item's quantity and attended quantity back
    // into the edits, read from QueryOPI's current row, and remembers the code so that leaving the
    // field does not reload. Delete removes the item and clears. Any other answer just clears.
    if (produto > 0 && Ordem.ExisteItem(produto)) {
        PageControl2->SetActivePageIndex(0);
        const QString escolha = RegistroExistente();
        if (escolha == QLatin1String("mrAlterar")) {
            EditQtde->SetText(Ordem.QueryOPI.FieldByName(QStringLiteral("opiqtde"))->AsDecimal().format(u"0.####"));
            EditQtdeAte->SetText(
                Ordem.QueryOPI.FieldByName(QStringLiteral("opiqtdeate"))->AsDecimal().format(u"0.####"));
            CodigoLembrado = QString::number(produto);
        } else if (escolha == QLatin1String("mrExcluir")) {
            kv::ComAviso([this, produto] { Ordem.ExcluiItem(produto); });
            LimpaInclusao();
            MostraOrdem();
        } else {
            LimpaInclusao();
        }
    }
    // After a clear both edits are empty and loading stops. After Alter, loading goes on.
    if (Editcodpro->Text().trimmed().isEmpty() && EditEmb->Text().trimmed().isEmpty())
        return;
    carregaProduto();
}

void TFormOP::carregaProduto()
{
    kv::ComAviso([this] {
        const kv::FigurasProduto f = Ordem.CarregaProduto(codigo(Editcodpro), codigo(EditEmb));
        // The stock figures show no decimals.
        EditEstoque->SetText(f.estoque.format(u"#0"));
        Editqtderes->SetText(f.reservada.format(u"#0"));
        EditqtdeBloq->SetText(f.bloqueada.format(u"#0"));
        EditqtdeDisp->SetText(f.disponivel.format(u"#0"));
        // The finished quantity keeps its fraction: it becomes the item's.
        EditQtdeProAcab->SetText(f.acabado.format(u"#0.######"));
        // A quantity already typed updates the executions at once; an empty or invalid one is
        // skipped.
        if (const std::optional<kv::Decimal> qtde = kv::NumeroDoEdit(EditQtde))
            Ordem.DefineExecucoes(*qtde);
    });
}

void TFormOP::EditQtdeKeyUp(TObject *)
{
    // Followed as it is typed; a text that is no number (yet) changes
    // nothing, and the item refuses it.
    if (kv::TextoNumerico(EditQtde->Text()))
        Ordem.DefineExecucoes(kv::NumeroDoEdit(EditQtde).value_or(kv::Decimal()));
}

void TFormOP::EditQtdeKeyPress(TObject *, QChar &Key)
{
    if (Key == QChar(VK_RETURN)) {
        // The key is cleared, so Enter goes no further than the inclusion.
        Key = QChar();
        IncluiItem();
        return;
    }
    SoNumero(Key);
}

void TFormOP::IncluiItem()
{
    // An empty quantity becomes a selected "0". Ordem then decides whether zero is accepted, and
    // any retyped value replaces it.
    if (EditQtde->Text().trimmed().isEmpty()) {
        EditQtde->SetText(QStringLiteral("0"));
        EditQtde->SelectAll();
    }
    const std::optional<kv::Decimal> qtde = kv::NumeroDoEdit(EditQtde);
    if (!qtde) {
        Mensagem(ValorInvalidoCampo(QStringLiteral("Quantidade")), 4);
        EditQtde->SetFocus();
        return;
    }
    kv::ItemDigitado item;
    try {
        // A code that fails to convert is passed to Ordem as product 0.
        item.produto = codigo(Editcodpro);
    } catch (const kv::BaseException &) {
        item.produto = 0;
    }
    item.descricao = EditProDes->Text();
    item.embalagem = EditEmbDes->Text();
    item.referencia = EditProRef->Text();
    // Stays empty when the finished quantity is not a number, unlike the attended quantity, which
    // falls back to zero.
    item.acabado = kv::NumeroDoEdit(EditQtdeProAcab);
    item.quantidade = *qtde;
    item.atendida = kv::NumeroDoEdit(EditQtdeAte).value_or(kv::Decimal());
    try {
        // When Ordem returns false, nothing is shown here and the typed item stays in the edits.
        if (!Ordem.IncluiItem(item))
            return;
    } catch (const kv::RecusaItemOrdem &r) {
        // The refusal names the field at fault, and focus moves there so it can be corrected.
        Mensagem(r.message(), 4);
        if (r.campo() == kv::RecusaItemOrdem::Produto)
            Editcodpro->SetFocus();
        else if (r.campo() == kv::RecusaItemOrdem::Quantidade)
            EditQtde->SetFocus();
        return;
    }
    LimpaInclusao();
    MostraOrdem();
    // After a successful inclusion the items tab is shown, with the inclusion area cleared.
    PageControl2->SetActivePageIndex(1);
}

void TFormOP::LimpaInclusao()
{
    for (TEdit *e : {Editcodpro, EditProDes, EditEmb, EditEmbDes, EditProRef, EditEstoque, Editqtderes, EditqtdeBloq,
                     EditqtdeDisp, EditQtdeProAcab, EditQtde, EditQtdeAte})
        e->Clear();
    // Ordem drops its loaded product only after the edits are cleared.
    Ordem.FechaProduto();
}

void TFormOP::QueryOPIAfterScroll(TDataSet *DataSet)
{
    const int produto = DataSet->FieldByName(QStringLiteral("opiprocod"))->AsInteger();
    // Rows with no product (0) leave the raw-material filter unchanged.
    if (produto > 0)
        Ordem.FiltraItem(produto);
}

void TFormOP::DBGrid2DblClick(TObject *)
{
    // With no items there is nothing to bring back into the inclusion area.
    if (!Ordem.QueryOPI.Active() || Ordem.QueryOPI.IsEmpty())
        return;
    PageControl2->SetActivePageIndex(0);
    const int produto = Ordem.QueryOPI.FieldByName(QStringLiteral("opiprocod"))->AsInteger();
    Editcodpro->SetText(QString::number(produto));
    EditProDes->SetText(Ordem.QueryOPI.FieldByName(QStringLiteral("prodes"))->AsString());
    EditProRef->SetText(Ordem.QueryOPI.FieldByName(QStringLiteral("proref"))->AsString());
    EditEmbDes->SetText(Ordem.QueryOPI.FieldByName(QStringLiteral("uvedes"))->AsString());
    // The packaging is the product's packaging of type 'P'. TomaProduto then finds the existing
    // item and asks whether to alter or delete it.
    EditEmb->SetText(RetornaValor(QStringLiteral("select uvecod from uve where uveprocod = :0 and uvetipo = 'P'"),
                                  produto)
                         .toString());
    TomaProduto();
}

void TFormOP::DBGridProMPDblClick(TObject *)
{
    // Only while editing, and only when there is a raw-material row to act on.
    if (!editando() || !Ordem.QueryProMP.Active() || Ordem.QueryProMP.IsEmpty())
        return;
    // Only the reprocessing rows react: the composition's are fixed.
    if (Ordem.QueryProMP.FieldByName(QStringLiteral("fazParteDaComposicao"))->AsString().trimmed()
        != QLatin1String("N"))
        return;
    const int mp = Ordem.QueryProMP.FieldByName(QStringLiteral("prompmpcod"))->AsInteger();
    const QString escolha = RegistroExistente();
    if (escolha == QLatin1String("mrAlterar"))
        abreReprocesso(mp, Ordem.QueryProMP.FieldByName(QStringLiteral("prompmpqtde"))->AsDecimal());
    else if (escolha == QLatin1String("mrExcluir"))
        Ordem.ExcluiReprocesso(mp);
}

void TFormOP::bbMPReprocessoClick(TObject *)
{
    abreReprocesso(0, kv::Decimal());
}

void TFormOP::abreReprocesso(int codigoMp, const kv::Decimal &quantidade)
{
    if (!editando())
        return;
    TFormOPIncluiMPReprocesso dialogo(this);
    // Lets the dialog check with Ordem whether a raw material is already in the composition.
    dialogo.NaComposicao = [this](int mp) { return Ordem.NaComposicao(mp); };
    dialogo.Preenche(codigoMp, quantidade);
    dialogo.ShowModal();
    // Without a choice taken, nothing is added to the order.
    if (!dialogo.Tomado)
        return;
    kv::ComAviso([&] { Ordem.AdicionaReprocesso(dialogo.Escolhida()); });
    // Focus returns to the quantity, so Enter can include the item next.
    EditQtde->SetFocus();
}
