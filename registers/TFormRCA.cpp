/*
 * Maintains sales representatives, each stored as a partner row (par) plus a representative row
 * (rca), and edits both together on one screen. The constructor prepares QueryPar and QueryRCA,
 * builds the tabs through montaCadastro, montaGerenciais and montaExtratos, and wires the dataset
 * and button events. A save runs tbGravarClick, then kv::PostaCadastro (which fires
 * QueryParBeforePost, and that posts QueryRCA), then grava and CarregaRCA. A load runs CarregaRCA,
 * then QueryRCAAfterScroll, which fills the description boxes and the debit/credit panel and
 * reopens QueryPar on the same code. The report tabs turn their widgets into filter structs and
 * hand them, with the code on screen, to the TDMRCA module in the global DMRCA, which selects,
 * prints and exports.
 */
#include "registers/TFormRCA.h"

#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/Documentos.h"
#include "core/EstadoBotoes.h"
#include "core/FiltrosTecla.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/Privilegios.h"
#include "core/RegistroParceiro.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "core/RotinasGravacao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/ValidacaoCodigo.h"
#include "core/ValidarCampo.h"
#include "core/TelaDigitada.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TDBRadioGroup.h"
#include "registers/RotinasCadastros.h"
#include "registers/RotinasParceiro.h"
#include "registers/TDMPar.h"
#include "shell/RegistroTelas.h"

#include <QApplication>
#include <QVariantList>

// The form's global pointer; the destructor clears it only while it still points at the form being
// destroyed.
TFormRCA *FormRCA = nullptr;

// Four per group (table, sold, debit/credit, percentage) for orders,
// invoices, returns, bonuses and exchanges, then the balance, the
// movements and the two bonuses.
const char *const TFormRCA::ColunasDebCred[24] = {
    "dc_pv_vltab",    "dc_pv_vl",    "dc_pv_vldebcred",    "dc_pv_percdebcred",
    "dc_fat_vltab",   "dc_fat_vl",   "dc_fat_vldebcred",   "dc_fat_percdebcred",
    "dc_devol_vltab", "dc_devol_vl", "dc_devol_vldebcred", "dc_devol_percdebcred",
    "dc_bonif_vltab", "dc_bonif_vl", "dc_bonif_vldebcred", "dc_bonif_percdebcred",
    "dc_troca_vltab", "dc_troca_vl", "dc_troca_vldebcred", "dc_troca_percdebcred",
    "dc_saldo",       "dc_vlextra",  "dc_bonus_pv_vl",     "dc_bonus_nf_vl"};

namespace tformrca {

using Obrigatorio = kv::CampoObrigatorio;

// Column/caption pairs for the partner. The AfterOpen handler uses them to caption the fields, and
// QueryParBeforePost uses them to refuse a post that leaves any of them empty.
constexpr Obrigatorio kObrigatoriosPar[] = {
    {"pardes", "Razão / Nome"}, {"parcnpjcpf", "C.N.P.J./C.P.F."}, {"parfan", "Nome Fantasia"},
    {"parmuncod", "Município"}, {"parrg", "R.G."},
};

// The representative's required columns. QueryRCA's AfterOpen captions them, and
// QueryRCABeforePost requires them before the role row is posted.
constexpr Obrigatorio kObrigatoriosRca[] = {
    {"rcacrcod", "Categoria de comissão"},
    {"rca_tipo_comissao", "Tipo de Comissão"},
    {"rcasupparcod", "Supervisor"},
    {"rca_fv_empparcod", "Empresa"},
};

// The labels of the representative's other fields, for messages and lookups.
constexpr Obrigatorio kRotulosRca[] = {
    {"rcaparcod", "Código"},      {"rcafili", "Filiação"},         {"rcadnasc", "Dt.Nasc"},
    {"rcabancod", "Banco"},       {"rcaag", "Agência"},            {"rcacc", "Conta Corrente"},
    {"rcapis", "PIS"},            {"rcapix", "PIX"},               {"rcaav", "Usa Força de Vendas"},
    {"rca_usa_roterizacao", "Usa Roterização"}, {"rcaplat", "Plataforma Utilizada"},
    {"rcamargempedido", "Margem do Pedido (%)"}, {"rcalpcod", "Livro"},
    {"rcausadebcred", "Usa Débito/Crédito"},     {"rca_usa_bonif_troca_dc", "Usa Bonificação / Troca"},
    {"rcadclimite", "Limite Especial"},          {"rca_d_debcred", "Dt.Definição"},
    {"rca_debcred", "Déb/Créd"},                 {"rca_debcred_perc_bonus", "Bonus para PV/NF positivados (%)"},
};

// Every edit-only action on the form checks its dataset's state through this one wrapper.
bool emEdicao(const TDataSet *ds)
{
    return kv::EmEdicao(ds);
}

// Builds a plain edit with a fixed height of 22. The form uses it for read-only description boxes
// beside lookup codes and for the unbound filter code fields.
TEdit *texto(QWidget *pai, const QString &nome, int x, int y, int largura, bool somenteLeitura)
{
    auto *e = new TEdit(pai);
    e->SetName(nome);
    e->SetBounds(x, y, largura, 22);
    e->SetReadOnly(somenteLeitura);
    return e;
}

// The title is converted to UTF-8 bytes for kv::RotuloEm. The label is returned so the caller can
// read its width, which the debit/credit formula layout does.
TLabel *rotulo(QWidget *pai, const QString &titulo, int x, int y)
{
    return kv::RotuloEm(pai, titulo.toUtf8().constData(), x, y);
}

// A data-aware edit with its caption above it.
TDBEdit *campo(QWidget *pai, TDataSource *fonte, const char *nome, const char *coluna, const char *titulo, int x,
               int y, int largura)
{
    // The caption sits at y and the edit 15 pixels lower. For example, y=4 puts the edit at 19,
    // the same height as the read-only description boxes placed beside codes, such as EditCrDes at
    // 19.
    rotulo(pai, QString::fromUtf8(titulo), x, y);
    return kv::EditDoCampo(pai, fonte, nome, coluna, x, y + 15, largura);
}

// Lays out one column per item, 110 pixels wide each, so two items give a 220-wide group. indice
// preselects an item, and 0 picks the first.
TRadioGroup *escolha(QWidget *pai, const char *nome, const char *titulo, const QStringList &itens, int x, int y,
                     int indice)
{
    auto *g = new TRadioGroup(pai, QString::fromUtf8(titulo));
    g->SetName(QString::fromLatin1(nome));
    g->SetItems(itens);
    g->SetColumns(int(itens.size()));
    g->SetBounds(x, y, 110 * int(itens.size()), 40);
    g->SetItemIndex(indice);
    return g;
}

TCheckBox *caixa(QWidget *pai, const char *nome, const char *titulo, int x, int y, bool marcada)
{
    auto *c = new TCheckBox(pai, QString::fromUtf8(titulo));
    c->SetName(QString::fromLatin1(nome));
    // Width is estimated at 8 pixels per byte of the title plus 24 for the box. "Crescente" (9
    // bytes) gives 96. qstrlen counts bytes, so each accented UTF-8 letter adds 16.
    c->SetBounds(x, y, 8 * int(qstrlen(titulo)) + 24, 20);
    c->SetChecked(marcada);
    return c;
}

// Every action button of the report tabs gets the same 90 by 26 size.
TBitBtn *botao(QWidget *pai, const char *nome, const char *titulo, int x, int y)
{
    auto *b = new TBitBtn(pai, QString::fromUtf8(titulo));
    b->SetName(QString::fromLatin1(nome));
    b->SetBounds(x, y, 90, 26);
    return b;
}

// The picker gets no date here. The constructor's loop over all pickers later sets it to the
// server's date.
TDateTimePicker *data(QWidget *pai, const char *nome, int x, int y)
{
    auto *d = new TDateTimePicker(pai);
    d->SetName(QString::fromLatin1(nome));
    d->SetBounds(x, y, 110, 22);
    return d;
}

TComboBox *lista(QWidget *pai, const char *nome, const QStringList &itens, int x, int y, int largura)
{
    auto *c = new TComboBox(pai);
    c->SetName(QString::fromLatin1(nome));
    // csDropDownList allows only the listed items, so ItemIndex always names one of them or is -1.
    c->SetStyle(csDropDownList);
    c->SetItems(itens);
    c->SetBounds(x, y, largura, 22);
    return c;
}

// Grids are read-only views of the module's result sets. fonte is null when DMRCA was absent at
// build time, and the grid is then left without a data source.
TDBGrid *grade(QWidget *pai, const char *nome, TDataSource *fonte, int x, int y, int largura, int altura)
{
    auto *g = new TDBGrid(pai);
    g->SetName(QString::fromLatin1(nome));
    g->SetBounds(x, y, largura, altura);
    g->SetReadOnly(true);
    if (fonte)
        g->SetDataSource(fonte);
    return g;
}

// The summary panels get their caption from the module's totals after each selection.
TPanel *resumo(QWidget *pai, const char *nome, int x, int y, int largura)
{
    auto *p = new TPanel(pai);
    p->SetName(QString::fromLatin1(nome));
    p->SetBounds(x, y, largura, 22);
    p->SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return p;
}

// Only digits, the comma, Backspace and Enter.
void soNumeros(kv::EditBase *e)
{
    // Replaces any OnKeyPress the edit already had. SoNumero works on the key in place, so a
    // rejected key never reaches the control.
    e->OnKeyPress = [](TObject *, QChar &k) { SoNumero(k); };
}

// All report actions reach the module through here. A missing DMRCA becomes a thrown Exception,
// which executa shows as a message, instead of a null dereference.
TDMRCA &modulo()
{
    if (!DMRCA)
        throw Exception(kv::RotinaIndisponivel(QStringLiteral("TDMRCA")));
    return *DMRCA;
}

// The zero of the date scale, which a row without a definition date shows.
const QDate kDataZero(1899, 12, 30);

// What keeps a representative from being deleted, in the order told: the
// two customer links first (both are told at once), then his orders,
// invoices and his own debit and credit movements, which, gone with the
// role row, the lists that join it would drop.
QList<QPair<QString, QString>> usosQueImpedemExclusao()
{
    // Each query binds :0 to the representative's code, and limit 1 is enough because only
    // existence matters. tbExcluirClick checks entries 0 and 1 one by one and hands the rest to
    // kv::RecusaSeEmUso through mid(2), so the two customer links must stay first.
    return {{QStringLiteral("select clircaparcod from cli where clircaparcod = :0 limit 1"),
             QStringLiteral("Exclusão Rejeitada. RCA está vinculado a clientes como RCA principal!")},
            {QStringLiteral("select clircarcaparcod from clirca where clircarcaparcod = :0 limit 1"),
             QStringLiteral("Exclusão Rejeitada. RCA está vinculado a clientes como RCA alternativo!")},
            {QStringLiteral("select pvcod from pv where pvrcaparcod = :0 limit 1"),
             QStringLiteral("Exclusão Rejeitada. RCA está sendo utilizado em Pedidos de Venda!")},
            {QStringLiteral("select nfcod from nf where nfrcaparcod = :0 limit 1"),
             QStringLiteral("Exclusão Rejeitada. RCA está sendo utilizado em Notas Fiscais!")},
            {QStringLiteral("select rcamvcod from rcamv where rcamvrcaparcod = :0 limit 1"),
             QStringLiteral("Exclusão Rejeitada. RCA possui movimentações de débito e crédito!")}};
}

} // namespace tformrca

// The steps run in order: queries first, then the widgets bound to their data sources, then
// events, privileges and registration, and only then are the queries opened.
TFormRCA::TFormRCA(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormRCA"));
    SetCaption(QStringLiteral("Manutenção de Vendedores / RCAs"));
    // Key preview lets the form's OnKeyDown see Escape before the focused control does.
    SetKeyPreview(true);
    resize(960, 660);

    PanelTitulo = kv::PainelTituloEm(this, QStringLiteral("VENDEDOR/RCA"));

    // The button members are passed by address so the call can fill them. The caption, hint and
    // OnClick lines below depend on that, so they must come after this call.
    ToolBar1 = kv::BarraPadrao(this,
                               {{&tbNovo, "tbNovo"}, {&tbAlterar, "tbAlterar"}, {&tbGravar, "tbGravar"},
                                {&tbExcluir, "tbExcluir"}, {nullptr, ""}, {&tbBuscar, "tbBuscar"},
                                {&tbListagem, "tbListagem"}, {nullptr, ""}, {&tbAjuda, "tbAjuda"},
                                {&tbSair, "tbSair"}},
                               53, 36);
    tbListagem->setText(QStringLiteral("Listar"));
    tbListagem->SetHint(QStringLiteral("Listagem de Representantes Comerciais de Venda"));

    auto *cabecalho = new TPanel(this);
    cabecalho->SetName(QStringLiteral("PanelCabecalho"));
    cabecalho->SetAlign(alTop);
    cabecalho->SetHeight(36);
    PanelCodigo = new TPanel(cabecalho);
    PanelCodigo->SetName(QStringLiteral("PanelCodigo"));
    PanelCodigo->SetBounds(740, 4, 200, 28);

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    const char *const titulos[] = {"RCA",    "Dados Gerenciais", "Carteira de Clientes", "Títulos em Aberto",
                                   "Devoluções", "Trocas",      "Cobrança Em Carteira", "Bonificações"};
    // The titles' order fixes the tab indices: 0 for montaCadastro, 1 for montaGerenciais, and 2
    // to 7 for montaExtratos, which uses 5 for exchanges, 6 for collection and 7 for bonuses.
    for (int i = 0; i < 8; ++i) {
        Abas[i] = new TTabSheet(PageControl1, QString::fromUtf8(titulos[i]));
        Abas[i]->SetName(QStringLiteral("TabSheet%1").arg(i + 1));
    }

    const auto prepara = kv::PreparaConsultaCache;
    // The select's :0 is the partner code. The delete statement binds OLD_parcod, the key as it
    // was loaded, so a changed key still deletes the stored row.
    prepara(QueryPar, USPar, DsPar, "QueryPar", QStringLiteral("select * from par where parcod = :0"));
    USPar.DeleteSQL.SetText(QStringLiteral("delete from par where parcod = :OLD_parcod"));
    // The join brings the partner's columns into the representative's dataset, so one row shows
    // both. The parameter is the representative's code, which is also the partner code.
    prepara(QueryRCA, UsRCA, DsRCA, "QueryRCA",
            QStringLiteral("select * from rca join par on parcod = rcaparcod where (rcaparcod = :0)"));
    UsRCA.DeleteSQL.SetText(QStringLiteral("delete from rca where rcaparcod = :OLD_rcaparcod"));

    // The builders create DTPDebCred, EditDebCred and PageControl2. The AfterOpen handlers, the
    // picker loop and the final DsRCAStateChange touch these, so the builders must run before
    // them.
    montaCadastro();
    montaGerenciais();
    montaExtratos();

    QueryPar.AfterOpen = [this](TDataSet *ds) {
        kv::RotulaCampos(ds, tformrca::kObrigatoriosPar);
        // The partner code is shown with eight digits, so 42 shows as 00000042.
        ds->FieldByName(QStringLiteral("parcod"))->SetDisplayFormat(QStringLiteral("00000000"));
        ds->FieldByName(QStringLiteral("parcnpjcpf"))->OnChange = [this](TField *f) {
            const QString valor = f->AsString();
            // An empty document, or the single asterisk, skips validation. Any other change
            // validates the number against the representative dataset as it is typed.
            if (!valor.isEmpty() && valor != QLatin1String("*"))
                ValidaDocumentoCadastro(&DsPar, &QueryRCA);
        };
    };
    QueryRCA.AfterOpen = [this](TDataSet *ds) {
        for (TField *f : ds->Fields()) {
            const QString nome = f->FieldName();
            // The partner's columns come along for the joined read only: the
            // representative row's statements must not name them.
            if (!nome.startsWith(QLatin1String("rca")))
                f->SetReadOnly(true);
            // Tag is 1 on exactly three fields, the commission category, the supervisor and the
            // order margin, and 0 on all others. It is reset every time the dataset opens.
            f->SetTag(nome == QLatin1String("rcacrcod") || nome == QLatin1String("rcasupparcod")
                              || nome == QLatin1String("rcamargempedido")
                          ? 1
                          : 0);
        }
        kv::RotulaCampos(ds, tformrca::kObrigatoriosRca);
        kv::RotulaCampos(ds, tformrca::kRotulosRca);
        ds->FieldByName(QStringLiteral("rcaparcod"))->SetDisplayFormat(QStringLiteral("00000000"));
        ds->FieldByName(QStringLiteral("rca_debcred"))->SetDisplayFormat(QStringLiteral("#,##0.00"));
        // The panel follows the amounts that enter its formula while they
        // are being edited; the server counts from the stored rows.
        for (const char *coluna : {"rcadclimite", "rca_debcred_perc_bonus"})
            ds->FieldByName(QString::fromLatin1(coluna))->OnChange = [this](TField *) {
                // Outside edit the change comes from a scroll, and QueryRCAAfterScroll already
                // refreshes the panel itself.
                if (tformrca::emEdicao(&QueryRCA))
                    AtualizaDebitoCredito();
            };
    };
    QueryPar.OnNewRecord = [this](TDataSet *d) { QueryParNewRecord(d); };
    QueryPar.BeforePost = [this](TDataSet *d) { QueryParBeforePost(d); };
    QueryPar.AfterScroll = [this](TDataSet *d) { QueryParAfterScroll(d); };
    // A partner can never be deleted through QueryPar. Deleting a representative goes through
    // QueryRCA in tbExcluirClick, which removes only the role row.
    QueryPar.BeforeDelete = [](TDataSet *) {
        throw Exception(QStringLiteral("Exclusão Rejeitada. Não é possível excluir um parceiro!"));
    };
    // The representative row follows the partner row.
    kv::LigaPapelAoParceiro(QueryPar, QueryRCA);
    QueryRCA.OnNewRecord = [this](TDataSet *d) { QueryRCANewRecord(d); };
    QueryRCA.BeforePost = [this](TDataSet *d) { QueryRCABeforePost(d); };
    QueryRCA.AfterScroll = [this](TDataSet *d) { QueryRCAAfterScroll(d); };
    QueryRCA.AfterCancel = [this](TDataSet *) { DsRCAStateChange(&DsRCA); };
    DsRCA.OnStateChange = [this](TDataSource *s) { DsRCAStateChange(s); };
    // The definition date can change only while the partner is in edit, because tbGravarClick
    // copies it into rca_d_debcred only at save time.
    DsPar.OnStateChange = [this](TDataSource *) { DTPDebCred->SetEnabled(tformrca::emEdicao(&QueryPar)); };

    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState shift) {
        // The key is set to 0 so the base handler and the focused control do not also act on
        // Escape. Only the answer compared against 6 cancels; any other answer keeps the edit.
        if (k == VK_ESCAPE && tformrca::emEdicao(&QueryPar)) {
            k = 0;
            if (Mensagem(QStringLiteral("Deseja realmente desistir da operação?"), 16) == 6)
                Cancelar();
            return;
        }
        // Every other key, and Escape outside edit, falls through to the base form's handling.
        TFormBase::FormKeyDown(s, k, shift);
    };
    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbListagem->OnClick = [this](TObject *s) { tbListagemClick(s); };
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(58); };
    tbSair->OnClick = [this](TObject *) { Close(); };

    // Every date of the form starts at the server's date.
    const QDateTime agora = DataHoraServidor();
    // This runs after all builders, so it reaches every picker, including DTPDebCred, which
    // QueryRCAAfterScroll later overwrites with the stored definition date.
    for (TDateTimePicker *d : findChildren<TDateTimePicker *>())
        d->SetDateTime(agora);
    PageControl1->SetActivePageIndex(0);
    PageControl2->SetActivePageIndex(0);

    // The three permission flags are read right after this call, both into the registration record
    // and by DsRCAStateChange, so this must come first.
    VerificaPrivilegios(PodeIncluir, PodeAlterar, PodeExcluir);
    DicasBalao(this);

    // The record carries the form, the role's data source and the permissions. The destructor and
    // FormClose take it back out.
    kv::CadastroAberto aberto;
    aberto.cadastro = kv::CadastroParceiro::RCA;
    aberto.form = this;
    aberto.papel = &DsRCA;
    aberto.incluir = PodeIncluir;
    aberto.excluir = PodeExcluir;
    aberto.alterar = PodeAlterar;
    kv::RegistraCadastroParceiro(aberto);

    // QueryPar opens before QueryRCA. DsRCAStateChange is then called directly so the toolbar,
    // lookup buttons and document lock reflect the opened state from the start.
    QueryPar.Open();
    QueryRCA.Open();
    DsRCAStateChange(&DsRCA);
}

TFormRCA::~TFormRCA()
{
    // The registration is removed only if it still names this form, so destroying one instance
    // never removes another instance's entry. FormClose has usually removed it already.
    if (const kv::CadastroAberto *aberto = kv::CadastroParceiroAberto(kv::CadastroParceiro::RCA);
        aberto && aberto->form == this)
        kv::RetiraCadastroParceiro(kv::CadastroParceiro::RCA);
    if (FormRCA == this)
        FormRCA = nullptr;
}

// Partner fields bind to DsPar and representative fields to DsRCA. Each lookup's code editor and
// provider go into m_lookups, and its button into m_botoesEdicao, which DsRCAStateChange enables
// only during edit.
void TFormRCA::montaCadastro()
{
    QWidget *aba = Abas[0];
    DBEditParCNPJCPF = tformrca::campo(aba, &DsPar, "DBEditParCNPJCPF", "parcnpjcpf", "C.N.P.J./C.P.F.", 8, 4, 150);
    DBEditParCNPJCPF->OnEnter = [](TObject *s) { EntraCampoDocumento(s); };
    DBEditParDes = tformrca::campo(aba, &DsPar, "DBEditParDes", "pardes", "Razão / Nome", 166, 4, 380);
    DBEditParFan = tformrca::campo(aba, &DsPar, "DBEditParFan", "parfan", "Apelido", 552, 4, 300);
    DBEditParRua = tformrca::campo(aba, &DsPar, "DBEditParRua", "parrua", "Endereço", 8, 44, 380);
    DBEditParBai = tformrca::campo(aba, &DsPar, "DBEditParBai", "parbai", "Bairro", 394, 44, 250);
    DBEditParCep = tformrca::campo(aba, &DsPar, "DBEditParCep", "parcep", "CEP", 650, 44, 100);
    DBEditParMunCod = tformrca::campo(aba, &DsPar, "DBEditParMunCod", "parmuncod", "Município", 8, 84, 80);
    // The description boxes sit at 99, the code editor's y of 84 plus the 15 that campo adds, so
    // they line up with the editor.
    EditMunDes = tformrca::texto(aba, QStringLiteral("EditMunDes"), 116, 99, 260, true);
    EditMunUF = tformrca::texto(aba, QStringLiteral("EditMunUF"), 380, 99, 30, true);
    const struct {
        const char *nomeDDD, *colunaDDD, *nome, *coluna, *titulo;
        int x;
    } fones[] = {{"DBEditParDDDFone", "pardddfone", "DBEditParFone", "parfone", "Fone", 420},
                 {"DBEditParDDDFax", "pardddfax", "DBEditParFax", "parfax", "Fax", 580},
                 {"DBEditParDDDCel", "pardddcel", "DBEditParCel", "parcel", "Celular", 740}};
    // Each phone has a three-digit DDD field at x and the number 38 pixels to the right. The
    // "Fone" pair, for example, puts the DDD at 420 and the number at 458, 110 wide.
    for (const auto &f : fones) {
        TDBEdit *ddd = tformrca::campo(aba, &DsPar, f.nomeDDD, f.colunaDDD, "DDD", f.x, 84, 34);
        ddd->SetMaxLength(3);
        tformrca::soNumeros(ddd);
        tformrca::campo(aba, &DsPar, f.nome, f.coluna, f.titulo, f.x + 38, 84, 110)->SetMaxLength(15);
    }
    DBEditParEmail = tformrca::campo(aba, &DsPar, "DBEditParEmail", "paremail", "E-mail", 8, 124, 300);
    DBEditParWww = tformrca::campo(aba, &DsPar, "DBEditParWww", "parwww", "www", 314, 124, 300);
    // Addresses are typed as they are used, in lower case.
    for (TDBEdit *e : {DBEditParEmail, DBEditParWww}) {
        e->SetCharCase(ecLowerCase);
        e->SetMaxLength(50);
    }
    DBEditParEmail->SetHint(QStringLiteral("Duplo clique para enviar e-mail"));
    DBEditParWww->SetHint(QStringLiteral("Duplo clique para acessar a página na Internet"));
    // The trimmed address is passed with a kind letter: E for the e-mail field, H for the web page
    // field.
    DBEditParEmail->OnDblClick = [this](TObject *) { AbreURL(DBEditParEmail->Text().trimmed(), QStringLiteral("E")); };
    DBEditParWww->OnDblClick = [this](TObject *) { AbreURL(DBEditParWww->Text().trimmed(), QStringLiteral("H")); };

    DBEditParRG = tformrca::campo(aba, &DsPar, "DBEditParRG", "parrg", "R.G.", 8, 164, 120);
    tformrca::soNumeros(DBEditParRG);
    tformrca::campo(aba, &DsPar, "DBEditParRGOrg", "parrgorg", "Orgão Emissor do R.G.", 134, 164, 120);
    tformrca::campo(aba, &DsPar, "DBEditParRGUF", "parrguf", "UF de Emissão do RG", 260, 164, 60)->SetMaxLength(6);
    tformrca::campo(aba, &DsPar, "DBEditParRGDEmi", "parrgdemi", "Data de Emissão do RG", 372, 164, 100);
    // The registration date is read-only here. The last-change date is read-only here too, because
    // QueryParBeforePost stamps it with the server's time on every post.
    tformrca::campo(aba, &DsPar, "DBEditParDCad", "pardcad", "Data de cadastro", 494, 164, 90)->SetReadOnly(true);
    tformrca::campo(aba, &DsPar, "DBEditParDUA", "pardua", "Data da Ultima Alteração", 590, 164, 120)->SetReadOnly(true);
    DBRGParSit = new TDBRadioGroup(aba, QStringLiteral("Situação"));
    DBRGParSit->SetName(QStringLiteral("DBRGParSit"));
    DBRGParSit->SetItems({QStringLiteral("Ativo"), QStringLiteral("Inativo")});
    DBRGParSit->SetValues({QStringLiteral("A"), QStringLiteral("I")});
    DBRGParSit->SetColumns(2);
    DBRGParSit->SetBounds(716, 160, 200, 40);
    DBRGParSit->SetDataSource(&DsPar);
    DBRGParSit->SetDataField(QStringLiteral("parsit"));

    tformrca::campo(aba, &DsRCA, "DBEditRcaFili", "rcafili", "Filiação", 8, 204, 380);
    tformrca::campo(aba, &DsRCA, "DBEditRcaDNasc", "rcadnasc", "Dt.Nasc", 394, 204, 100);
    tformrca::campo(aba, &DsRCA, "DBEditRcaPis", "rcapis", "PIS", 500, 204, 140);
    tformrca::campo(aba, &DsRCA, "DBEditRcaPix", "rcapix", "PIX", 646, 204, 250);
    // The bank code is limited to four characters, while the description box beside it is filled
    // by the lookup and by QueryRCAAfterScroll.
    DBEditRcaBanCod = tformrca::campo(aba, &DsRCA, "DBEditRcaBanCod", "rcabancod", "Banco", 8, 244, 50);
    DBEditRcaBanCod->SetMaxLength(4);
    EditBanDes = tformrca::texto(aba, QStringLiteral("EditBanDes"), 86, 259, 220, true);
    tformrca::campo(aba, &DsRCA, "DBEditRcaAg", "rcaag", "Agência", 312, 244, 80);
    tformrca::campo(aba, &DsRCA, "DBEditRcaAgDV", "rca_agdv", "DV", 396, 244, 24);
    tformrca::campo(aba, &DsRCA, "DBEditRcaCC", "rcacc", "Conta Corrente", 426, 244, 100);
    tformrca::campo(aba, &DsRCA, "DBEditRcaCCDV", "rca_ccdv", "DV", 530, 244, 24);
    DBEditRcaFvEmpParCod = tformrca::campo(aba, &DsRCA, "DBEditRcaFvEmpParCod", "rca_fv_empparcod", "Empresa", 570, 244, 80);
    DBEditRcaFvEmpParCod->SetMaxLength(8);
    EditEmpDes = tformrca::texto(aba, QStringLiteral("EditEmpDes"), 678, 259, 220, true);

    auto *zezuri = new TGroupBox(aba, QStringLiteral("Integração Zezuri"));
    zezuri->SetName(QStringLiteral("GBZezuri"));
    zezuri->SetBounds(8, 284, 560, 60);
    tformrca::campo(zezuri, &DsRCA, "DBEditRcaCodCont", "rcacodcont", "Cód.Contábil", 8, 14, 120);
    // These two fields accept only digits and at most six characters.
    for (TDBEdit *e : {tformrca::campo(zezuri, &DsRCA, "DBEditRcaCodHistCont", "rcacodhistcont", "Cód.Histórico Contábil", 136,
                             14, 120),
                       tformrca::campo(zezuri, &DsRCA, "DBEditRcaSeqCont", "rcaseqcont", "Seq.Contábil", 264, 14, 80)})
        e->OnKeyPress = [e](TObject *, QChar &k) {
            SoNumero(k);
            // The limit counts the text minus any selection, since typing replaces the selection.
            // For example, 6 digits with 2 selected counts as 4, so the key goes through. Keys
            // below 32, such as Backspace, are never blocked.
            if (!k.isNull() && k.unicode() >= 32 && e->Text().size() - e->selectedText().size() >= 6)
                k = QChar();
        };
    // This box sits inside the representative's group but is bound to DsPar, so its flag is stored
    // on the partner row.
    kv::MarcaDoCampo(zezuri, &DsPar, "DBCBParUsaExportZezuri", "parusaexportzezuri", "Usa Export. Zezuri", 360, 29);

    tformrca::rotulo(aba, QStringLiteral("Observação"), 8, 350);
    // Three observation lines, rcaobs1 to rcaobs3, are placed at y 366, 390 and 414 under the
    // caption.
    for (int i = 1; i <= 3; ++i)
        kv::EditDoCampo(aba, &DsRCA, QStringLiteral("DBEditRcaObs%1").arg(i).toLatin1().constData(),
                        QStringLiteral("rcaobs%1").arg(i).toLatin1().constData(), 8, 342 + 24 * i, 880);

    // Municipality, bank and company: their lookups.
    const struct {
        QWidget *pai, *codigo;
        QList<QWidget *> alvos;
        TProvedorSQL provedor;
        const char *botao;
    } buscas[] = {
        {aba, DBEditParMunCod, {EditMunDes, EditMunUF},
         TCriadorSQL(QStringLiteral("mun"), QStringLiteral("muncod"), QStringLiteral("mundes as descricao,munufsigla as UF"))
             .Provedor(),
         "bbMun"},
        {aba, DBEditRcaBanCod, {EditBanDes},
         TCriadorSQL(QStringLiteral("ban"), QStringLiteral("bancod"), QStringLiteral("bandes as descricao")).Provedor(),
         "bbBan"},
        {aba, DBEditRcaFvEmpParCod, {EditEmpDes},
         ProvedorSQL(QStringLiteral("select pardes from emp join par on parcod=empparcod where empparcod=:0"),
                  QStringLiteral("select parcod,pardes from emp join par on parcod=empparcod where pardes like :0 "
                                 "order by pardes")),
         "bbEmp"},
    };
    // Each lookup gets a "..." button beside its code editor. The provider is also kept in
    // m_lookups so ProvedorDe can hand it to the save-time code check.
    for (const auto &b : buscas) {
        TButton *pesquisa = kv::BotaoAoLado(b.pai, QString::fromLatin1(b.botao), QStringLiteral("..."), b.codigo);
        new TCriadorLookup(b.codigo, b.alvos, pesquisa, b.provedor);
        m_lookups.emplace_back(b.codigo, b.provedor);
        m_botoesEdicao.push_back(pesquisa);
    }
}

// Builds the management tab: commission category, supervisor, book and company lookups, the flags,
// and the read-only debit/credit panel whose 24 boxes mirror ColunasDebCred.
void TFormRCA::montaGerenciais()
{
    QWidget *aba = Abas[1];
    DBEditRcaCrCod = tformrca::campo(aba, &DsRCA, "DBEditRcaCrCod", "rcacrcod", "Categoria de comissão", 8, 4, 60);
    EditCrDes = tformrca::texto(aba, QStringLiteral("EditCrDes"), 96, 19, 240, true);
    DBEditRcaSupParCod = tformrca::campo(aba, &DsRCA, "DBEditRcaSupParCod", "rcasupparcod", "Supervisor", 350, 4, 60);
    DBEditRcaSupParCod->SetMaxLength(4);
    EditSupDes = tformrca::texto(aba, QStringLiteral("EditSupDes"), 438, 19, 240, true);
    DBEditRcaLpCod = tformrca::campo(aba, &DsRCA, "DBEditRcaLpCod", "rcalpcod", "Livro", 8, 44, 60);
    DBEditRcaLpCod->SetMaxLength(4);
    EditLpDes = tformrca::texto(aba, QStringLiteral("EditLpDes"), 96, 59, 240, true);
    DBEditRcaMargemPedido =
        tformrca::campo(aba, &DsRCA, "DBEditRcaMargemPedido", "rcamargempedido", "Margem do Pedido (%)", 350, 44, 100);
    DBCBRcaAv = kv::MarcaDoCampo(aba, &DsRCA, "DBCBRcaAv", "rcaav", "Usa Força de Vendas", 8, 88);
    DBCBRcaUsaRoterizacao = kv::MarcaDoCampo(aba, &DsRCA, "DBCBRcaUsaRoterizacao", "rca_usa_roterizacao", "Usa Roterização", 200, 88);
    // The platform is stored as 1, 2 or 3, in the order of the captions.
    DBRGRcaPlat = new TDBRadioGroup(aba, QStringLiteral("Plataforma Utilizada"));
    DBRGRcaPlat->SetName(QStringLiteral("DBRGRcaPlat"));
    DBRGRcaPlat->SetItems({QStringLiteral("Palm OS"), QStringLiteral("Win Mobile"), QStringLiteral("Android")});
    DBRGRcaPlat->SetValues({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    DBRGRcaPlat->SetColumns(3);
    DBRGRcaPlat->SetBounds(400, 80, 330, 40);
    DBRGRcaPlat->SetDataSource(&DsRCA);
    DBRGRcaPlat->SetDataField(QStringLiteral("rcaplat"));

    auto *dc = new TGroupBox(aba, QStringLiteral("Débito / Crédito"));
    dc->SetName(QStringLiteral("GBDebCred"));
    dc->SetBounds(8, 128, 920, 420);
    DBCBRcaUsaDebCred = kv::MarcaDoCampo(dc, &DsRCA, "DBCBRcaUsaDebCred", "rcausadebcred", "Usa Débito/Crédito", 8, 18);
    DBCBRcaUsaBonifTrocaDC =
        kv::MarcaDoCampo(dc, &DsRCA, "DBCBRcaUsaBonifTrocaDC", "rca_usa_bonif_troca_dc", "Usa Bonificação / Troca", 200, 18);
    DBEditRcaDCLimite = tformrca::campo(dc, &DsRCA, "DBEditRcaDCLimite", "rcadclimite", "Limite Especial", 8, 42, 100);
    // The text before "|" is the short hint and the rest is the long one.
    DBEditRcaDCLimite->SetHint(QStringLiteral(
        "Limite Especial|É valor inicial concedido ao RCA para que ele possa trabalhar seu débito e crédito."));
    tformrca::rotulo(dc, QStringLiteral("Dt.Definição"), 116, 42);
    DTPDebCred = tformrca::data(dc, "DTPDebCred", 116, 57);
    // While editing, a date change recomputes the panel at once. Outside edit the picker is
    // disabled and QueryRCAAfterScroll sets it.
    DTPDebCred->OnChange = [this](TObject *) {
        if (tformrca::emEdicao(&QueryRCA))
            AtualizaDebitoCredito();
    };
    DBEditRcaDebCred = tformrca::campo(dc, &DsRCA, "DBEditRcaDebCred", "rca_debcred", "Déb/Créd", 236, 42, 100);
    // The stored balance is read-only; the panel's boxes are the ones computed from the server.
    DBEditRcaDebCred->SetReadOnly(true);
    DBEditRcaPercBonus = tformrca::campo(dc, &DsRCA, "DBEditRcaPercBonus", "rca_debcred_perc_bonus",
                               "Bonus para PV/NF positivados (%)", 344, 42, 100);

    // The formula the figures make, above their groups.
    const char *const formula[] = {"Limite Especial", "+ Déb/Créd Pedido", "+ Déb/Créd Faturado",
                                   "- Déb/Créd Devolvido", "- Déb/Créd Bonifição", "- Déb/Créd Troca",
                                   "+ Déb/Créd C.Corrente", "+ Déb/Créd Bonus PV", "+ Déb/Créd Bonus NF", "= Saldo"};
    // In two lines, each term after the one before.
    for (int i = 0, x = 8; i < 10; ++i) {
        // Terms 0 to 4 go on the line at 84 and terms 5 to 9 on the line at 98. Each term starts 6
        // pixels after the previous label's width, and x returns to 8 when the second line starts.
        if (i == 5)
            x = 8;
        x += tformrca::rotulo(dc, QString::fromUtf8(formula[i]), x, i < 5 ? 84 : 98)->width() + 6;
    }

    const char *const grupos[] = {"Pedido", "Faturado", "Devolvido", "Bonificação", "Troca"};
    const char *const cabecalhos[] = {"Vlr Tab.", "Vlr Ven.", "R$ Déb/Créd", "% Déb/Créd"};
    for (int c = 0; c < 4; ++c)
        tformrca::rotulo(dc, QString::fromUtf8(cabecalhos[c]), 120 + 110 * c, 112);
    for (int g = 0; g < 5; ++g) {
        tformrca::rotulo(dc, QString::fromUtf8(grupos[g]), 8, 134 + 28 * g);
        for (int c = 0; c < 4; ++c) {
            // The index is 4 per group plus the column, matching ColunasDebCred's order. For
            // example, Devolvido (g=2) in the % column (c=3) gives 11, which is
            // dc_devol_percdebcred.
            const int i = 4 * g + c;
            EditDebCred[i] = tformrca::texto(dc, QStringLiteral("Edit_") + QString::fromLatin1(ColunasDebCred[i]), 120 + 110 * c,
                                   130 + 28 * g, 104, true);
        }
    }
    const char *const extras[] = {"Saldo", "C.Corrente", "Bonus PV", "Bonus NF"};
    for (int k = 0; k < 4; ++k) {
        tformrca::rotulo(dc, QString::fromUtf8(extras[k]), 8 + 120 * k, 280);
        // Balance, extra movements and the two bonuses take indices 20 to 23, the last four names
        // in ColunasDebCred.
        EditDebCred[20 + k] =
            tformrca::texto(dc, QStringLiteral("Edit_") + QString::fromLatin1(ColunasDebCred[20 + k]), 8 + 120 * k, 296, 104, true);
    }
    // EditSaldo is the same box as index 20. AtualizaDebitoCredito compares against it to colour
    // only the balance.
    EditSaldo = EditDebCred[20];
    // All 24 boxes are right-aligned and start at 0,00 until the first load fills them.
    for (TEdit *e : EditDebCred) {
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        e->SetText(QStringLiteral("0,00"));
    }

    const struct {
        TDBEdit *codigo;
        TEdit *alvo;
        TProvedorSQL provedor;
        const char *botao;
    } buscas[] = {
        {DBEditRcaCrCod, EditCrDes,
         TCriadorSQL(QStringLiteral("cr"), QStringLiteral("crcod"), QStringLiteral("crdes as descricao")).Provedor(),
         "bbCr"},
        {DBEditRcaLpCod, EditLpDes,
         TCriadorSQL(QStringLiteral("lp"), QStringLiteral("lpcod"), QStringLiteral("lpdes as descricao")).Provedor(),
         "bbLp"},
        {DBEditRcaSupParCod, EditSupDes,
         ProvedorSQL(QStringLiteral("select pardes from supervisor join par on parcod=supparcod where supparcod=:0"),
                  QStringLiteral("select parcod as Código,pardes as Descrição from supervisor join par on "
                                 "parcod=supparcod where pardes like :0 order by Descrição;")),
         "bbSup"},
    };
    // These buttons are placed on the tab itself, not inside the debit/credit group, and join the
    // edit-only buttons like the registration tab's lookups.
    for (const auto &b : buscas) {
        TButton *pesquisa = kv::BotaoAoLado(aba, QString::fromLatin1(b.botao), QStringLiteral("..."), b.codigo);
        new TCriadorLookup(b.codigo, {b.alvo}, pesquisa, b.provedor);
        m_lookups.emplace_back(b.codigo, b.provedor);
        m_botoesEdicao.push_back(pesquisa);
    }
}

// DMRCA is read once here. If the module is absent, every report grid is built without a data
// source, though the action buttons still reach the module later through tformrca::modulo.
void TFormRCA::montaExtratos()
{
    TDMRCA *dm = DMRCA;
    // Given a pointer to a TDataSource member of TDMRCA, this returns the address of that member
    // in the module, or null when there is none.
    auto fonte = [dm](TDataSource TDMRCA::*membro) { return dm ? &(dm->*membro) : nullptr; };
    const QStringList ordemTitulos{QStringLiteral("D.Venc"), QStringLiteral("Parceiro"), QStringLiteral("Valor")};
    const QStringList ordemNotas{QString::fromUtf8("Dt.Emissão"), QStringLiteral("Parceiro"), QStringLiteral("Valor")};
    const QString busca = QStringLiteral("select parcod as Código,pardes as Descrição from par where pardes like :0 "
                                         "order by Descrição;");
    const QString porCodigo = QStringLiteral("select pardes as Descrição from par where parcod=:0");
    const QString cobrancaCodigo = QStringLiteral("select tcdes from tc where tccod=:0");
    const QString cobrancaBusca = QStringLiteral("select tccod,tcdes from tc where tcdes like :0 order by tcdes");
    // A filter's code field with its button and description.
    auto filtro = [this](QWidget *pai, const char *nome, const char *titulo, int x, int y, const QString &sqlCodigo,
                         const QString &sqlBusca, bool digitos, TEdit *&descricao) {
        tformrca::rotulo(pai, QString::fromUtf8(titulo), x, y);
        TEdit *codigo = tformrca::texto(pai, QString::fromLatin1(nome), x, y + 15, 60, false);
        TButton *b = kv::BotaoAoLado(pai, QStringLiteral("bb") + QString::fromLatin1(nome), QStringLiteral("..."), codigo);
        descricao = tformrca::texto(pai, QString::fromLatin1(nome) + QStringLiteral("Des"), x + 86, y + 15, 200, true);
        const TProvedorSQL p = ProvedorSQL(sqlCodigo, sqlBusca);
        auto *l = new TCriadorLookup(codigo, {descricao}, b, p);
        l->SoDigitos = digitos;
        m_lookups.emplace_back(codigo, p);
        return codigo;
    };
    // The period of a tab: "Qualquer Data" and the two pickers.
    auto periodo = [](QWidget *pai, const char *qualquer, const char *ini, const char *fim, int x, int y,
                      TCheckBox *&caixaQualquer, TDateTimePicker *&de, TDateTimePicker *&ate) {
        caixaQualquer = tformrca::caixa(pai, qualquer, "Qualquer Data", x, y, true);
        de = tformrca::data(pai, ini, x, y + 22);
        ate = tformrca::data(pai, fim, x + 116, y + 22);
    };

    // "Carteira de Clientes".
    QWidget *cli = Abas[2];
    RGSituacaoCli = tformrca::escolha(cli, "RGSituacaoCli", "Situação", {QStringLiteral("Ativo"), QStringLiteral("Inativo")}, 8,
                            4, 0);
    CBBloqueados = tformrca::caixa(cli, "CBBloqueados", "Somente os Clientes bloqueados", 240, 18, false);
    EditLocCod = filtro(cli, "EditLocCod", "Localidade", 500, 4, QStringLiteral("select locdes from loc where loccod=:0"),
                        QStringLiteral("select loccod,locdes from loc where locdes like :0 order by locdes"), true,
                        EditLocDes);
    RGOrdemCli = tformrca::escolha(cli, "RGOrdemCli", "Ordem", {QStringLiteral("Parceiro"), QStringLiteral("Localidade")}, 8, 48,
                         0);
    CBCrescenteCli = tformrca::caixa(cli, "CBCrescenteCli", "Crescente", 240, 62, true);
    bbSelCli = tformrca::botao(cli, "bbSelCli", "Selecionar", 500, 56);
    bbImpCli = tformrca::botao(cli, "bbImpCli", "&Imprimir", 596, 56);
    bbExpCli = tformrca::botao(cli, "bbExpCli", "Exportar", 692, 56);
    auto *gbCli = new TGroupBox(cli, QStringLiteral("Carteira de clientes (Vermelho=Bloqueados)"));
    gbCli->SetName(QStringLiteral("GBCarteira"));
    gbCli->SetBounds(8, 92, 920, 400);
    DBGridCli = tformrca::grade(gbCli, "DBGridCli", fonte(&TDMRCA::dsCli), 8, 18, 900, 344);
    const char *const colunasCli[][2] = {{"parcod", "Cod.Parceiro"}, {"pardes", "Parceiro"}, {"parfan", "Fantasia"},
                                         {"clibloq", "Bloq"},          {"cliducomp", "Ult.Comp"},
                                         {"dia_ult_comp", "Ult.Comp(Dia)"}, {"locdes", "Localidade"}};
    for (const auto &c : colunasCli)
        DBGridCli->AddColumn(QString::fromLatin1(c[0]))->Title()->SetCaption(QString::fromUtf8(c[1]));
    // Each cell reads clibloq from the row being drawn, not the current row. "S" paints the cell
    // red through DesenhaCelula; a missing source or field, or any other value, uses the default
    // drawing.
    DBGridCli->OnDrawColumnCell = [this](TObject *, const QRect &rect, int, TColumn *coluna, TGridDrawState estado) {
        const TDataSet *ds = DBGridCli->DataSource() ? DBGridCli->DataSource()->DataSet() : nullptr;
        const TField *bloq = ds ? ds->FindField(QStringLiteral("clibloq")) : nullptr;
        if (bloq && ds->ValueAt(DBGridCli->DrawingRecNo(), bloq).toString() == QLatin1String("S"))
            DesenhaCelula(DBGridCli, clRed, rect, this, estado, coluna);
        else
            DBGridCli->DefaultDrawColumnCell(rect, 0, coluna, estado);
    };
    PanelCli = tformrca::resumo(gbCli, "PanelCli", 8, 368, 900);

    // "Títulos em Aberto".
    QWidget *tit = Abas[3];
    tformrca::rotulo(tit, QStringLiteral("Status"), 8, 4);
    CBStatus = tformrca::lista(tit, "CBStatus", TDMRCA::ItensStatus(), 8, 19, 190);
    // The status list starts with no item chosen, so its ItemIndex is -1 until the user picks one.
    CBStatus->SetItemIndex(-1);
    RGDataTit = tformrca::escolha(tit, "RGDataTit", "Data", {QStringLiteral("D.Lanc"), QStringLiteral("D.Venc")}, 210, 4, 0);
    periodo(tit, "CBQualquerDataTit", "DTPTitIni", "DTPTitFim", 440, 2, CBQualquerDataTit, DTPTitIni, DTPTitFim);
    EditParCod = filtro(tit, "EditParCod", "Cliente", 8, 48, porCodigo, busca, true, EditParDes);
    EditTCCod = filtro(tit, "EditTCCod", "Cobrança", 320, 48, cobrancaCodigo, cobrancaBusca, true, EditTCDes);
    RGOrdemTit = tformrca::escolha(tit, "RGOrdemTit", "Ordem", ordemTitulos, 8, 90, 0);
    CBCrescenteTit = tformrca::caixa(tit, "CBCrescenteTit", "Crescente", 350, 104, true);
    bbSelTit = tformrca::botao(tit, "bbSelTit", "Selecionar", 460, 98);
    bbExpTit = tformrca::botao(tit, "bbExpTit", "Exportar", 556, 98);
    bbExpTitCob = tformrca::botao(tit, "bbExpTitCob", "Exportar Cob.", 652, 98);
    PageControl2 = new TPageControl(tit);
    PageControl2->SetName(QStringLiteral("PageControl2"));
    PageControl2->SetBounds(8, 132, 920, 330);
    const char *const subabas[] = {"Detalhado", "por Cliente (Resumido)", "por Cobrança"};
    TTabSheet *sub[3];
    for (int i = 0; i < 3; ++i) {
        sub[i] = new TTabSheet(PageControl2, QString::fromUtf8(subabas[i]));
        sub[i]->SetName(QStringLiteral("TabTitulos%1").arg(i + 1));
    }
    // The detailed and summarised grids share dsTit, so both show the same selection, while the
    // collection view uses dsTitCob.
    DBGridTit = tformrca::grade(sub[0], "DBGridTit", fonte(&TDMRCA::dsTit), 4, 4, 900, 250);
    const char *const colunasTit[][2] = {
        {"docdvenc", "D.Venc"},  {"parcod", "Código"},    {"pardes", "Cliente"}, {"parfone", "Fone"},
        {"docv", "Valor"},       {"tctdoc", "Cobrança"},  {"doc_notafiscal", "Nota Fiscal"},
        {"docnum", "Documento"}, {"docbancod", "Banco"},  {"docag", "Agência"},  {"doccc", "Conta"},
        {"docsta", "Status"},    {"atraso", "Atraso"},    {"juros", "Juros"},    {"docdlan", "D.Lanc"}};
    for (const auto &c : colunasTit)
        DBGridTit->AddColumn(QString::fromLatin1(c[0]))->Title()->SetCaption(QString::fromUtf8(c[1]));
    DBGridTitRes = tformrca::grade(sub[1], "DBGridTitRes", fonte(&TDMRCA::dsTit), 4, 4, 900, 250);
    const char *const colunasRes[][2] = {{"docdlan", "D.Lanc"}, {"parcod", "Código"},   {"pardes", "Cliente"},
                                         {"tctdoc", "Cobrança"}, {"docdvenc", "D.Venc"}, {"docv", "Valor"}};
    for (const auto &c : colunasRes)
        DBGridTitRes->AddColumn(QString::fromLatin1(c[0]))->Title()->SetCaption(QString::fromUtf8(c[1]));
    DBGridTitCob = tformrca::grade(sub[2], "DBGridTitCob", fonte(&TDMRCA::dsTitCob), 4, 4, 900, 250);
    bbImpTit = tformrca::botao(sub[0], "bbImpTit", "Imprimir", 4, 260);
    bbImpTitRes = tformrca::botao(sub[1], "bbImpTitRes", "Imprimir", 4, 260);
    bbImpTitCob = tformrca::botao(sub[2], "bbImpTitCob", "Imprimir", 4, 260);
    PanelTit = tformrca::resumo(tit, "PanelTit", 8, 466, 920);

    // "Devoluções".
    QWidget *dev = Abas[4];
    tformrca::rotulo(dev, QStringLiteral("Data"), 8, 4);
    // Returns offer a single date choice, preselected.
    CBDataDev = tformrca::lista(dev, "CBDataDev", {QString::fromUtf8("Dt.Emissão")}, 8, 19, 120);
    CBDataDev->SetItemIndex(0);
    periodo(dev, "CBQualquerDataDev", "DTPDevIni", "DTPDevFim", 140, 2, CBQualquerDataDev, DTPDevIni, DTPDevFim);
    RGOrdemDev = tformrca::escolha(dev, "RGOrdemDev", "Ordem", ordemNotas, 400, 4, 0);
    CBCrescenteDev = tformrca::caixa(dev, "CBCrescenteDev", "Crescente", 740, 18, true);
    bbSelDev = tformrca::botao(dev, "bbSelDev", "Selecionar", 8, 50);
    bbImpDev = tformrca::botao(dev, "bbImpDev", "Imprimir", 104, 50);
    bbExpDev = tformrca::botao(dev, "bbExpDev", "Exportar", 200, 50);
    bbExpDevMot = tformrca::botao(dev, "bbExpDevMot", "Exportar Motivos", 296, 50);
    DBGridNFDev = tformrca::grade(dev, "DBGridNFDev", fonte(&TDMRCA::dsNFDev), 8, 82, 600, 360);
    DBGridDevMot = tformrca::grade(dev, "DBGridDevMot", fonte(&TDMRCA::dsDevMot), 616, 82, 310, 330);
    const char *const colunasMot[][2] = {
        {"nf_tdvnf_id", "Cod.Dev"}, {"tdvnf_descricao", "Motivo"}, {"qt_dev", "Quantidade"}, {"valor", "Valor"}};
    for (const auto &c : colunasMot)
        DBGridDevMot->AddColumn(QString::fromLatin1(c[0]))->Title()->SetCaption(QString::fromUtf8(c[1]));
    PanelDev = tformrca::resumo(dev, "PanelDev", 616, 418, 310);

    // "Trocas" and "Bonificações": twins.
    auto notas = [&](QWidget *pai, const char *sufixo, AbaNotas &a, TDataSource *fonteNotas) {
        // Every control name gets the tab's suffix. "CBData" with "Troca", for example, becomes
        // CBDataTroca, so the two twin tabs never share a name.
        auto nome = [sufixo](const char *prefixo) {
            return (QByteArray(prefixo) + sufixo);
        };
        tformrca::rotulo(pai, QStringLiteral("Data"), 8, 4);
        // The date list has three dated choices and an empty fourth item; FiltroNotas passes the
        // chosen index as it stands.
        a.CBData = tformrca::lista(pai, nome("CBData").constData(),
                         {QString::fromUtf8("Dt.Emissão"), QString::fromUtf8("Dt.Lançamento"),
                          QString::fromUtf8("Dt.Saída"), QString()},
                         8, 19, 120);
        a.CBData->SetItemIndex(0);
        periodo(pai, nome("CBQualquerData").constData(), nome("DTPIni").constData(), nome("DTPFim").constData(), 140,
                2, a.CBQualquerData, a.DTPIni, a.DTPFim);
        a.RGOrdem = tformrca::escolha(pai, nome("RGOrdem").constData(), "Ordem", ordemNotas, 400, 4, 0);
        a.CBCrescente = tformrca::caixa(pai, nome("CBCrescente").constData(), "Crescente", 740, 18, true);
        tformrca::rotulo(pai, QStringLiteral("% Desconto"), 8, 48);
        a.EditPercDesc = tformrca::texto(pai, QString::fromLatin1(nome("EditPercDesc")), 8, 63, 80, false);
        tformrca::soNumeros(a.EditPercDesc);
        a.bbSel = tformrca::botao(pai, nome("bbSel").constData(), "Selecionar", 104, 60);
        a.bbImp = tformrca::botao(pai, nome("bbImp").constData(), "Imprimir", 200, 60);
        a.DBGrid = tformrca::grade(pai, nome("DBGrid").constData(), fonteNotas, 8, 92, 920, 350);
        a.Panel = tformrca::resumo(pai, nome("Panel").constData(), 8, 448, 920);
    };
    // The exchanges tab is at index 5 and the bonuses tab at index 7, each with its own AbaNotas
    // member and data source.
    notas(Abas[5], "Troca", Troca, fonte(&TDMRCA::dsTroca));
    notas(Abas[7], "Bon", Bon, fonte(&TDMRCA::DsBon));

    // "Cobrança Em Carteira".
    QWidget *cart = Abas[6];
    RGSituacaoCart = tformrca::escolha(cart, "RGSituacaoCart", "Situação",
                             {QStringLiteral("Todos"), QStringLiteral("Em Aberto"), QStringLiteral("Quitadas")}, 8, 4, 0);
    RGDataCart = tformrca::escolha(cart, "RGDataCart", "Data",
                         {QStringLiteral("D.Lanc."), QStringLiteral("D.Venc."), QStringLiteral("D.Emi.")}, 350, 4, 0);
    periodo(cart, "CBQualquerDataCart", "DTPCartIni", "DTPCartFim", 690, 2, CBQualquerDataCart, DTPCartIni,
            DTPCartFim);
    EditPar2 = filtro(cart, "EditPar2", "Cliente", 8, 48, porCodigo, busca, true, EditPar2Des);
    EditTC2 = filtro(cart, "EditTC2", "Cobrança", 320, 48, cobrancaCodigo, cobrancaBusca, true, EditTC2Des);
    RGOrdemCart = tformrca::escolha(cart, "RGOrdemCart", "Ordem", ordemTitulos, 8, 90, 0);
    CBCrescenteCart = tformrca::caixa(cart, "CBCrescenteCart", "Crescente", 350, 104, true);
    bbSelect = tformrca::botao(cart, "bbSelect", "Selecionar", 460, 98);
    bbImpCart = tformrca::botao(cart, "bbImpCart", "Imprimir", 556, 98);
    auto *gbCart = new TGroupBox(cart, QStringLiteral("Títulos sob responsabilidade do vendedor"));
    gbCart->SetName(QStringLiteral("GBCart"));
    gbCart->SetBounds(8, 130, 920, 330);
    DBGridCart = tformrca::grade(gbCart, "DBGridCart", fonte(&TDMRCA::DSCart), 8, 18, 900, 300);
    PanelCart = tformrca::resumo(cart, "PanelCart", 8, 466, 920);

    bbSelCli->OnClick = [this](TObject *s) { bbSelCliClick(s); };
    bbSelTit->OnClick = [this](TObject *s) { bbSelTitClick(s); };
    bbSelDev->OnClick = [this](TObject *s) { bbSelDevClick(s); };
    Troca.bbSel->OnClick = [this](TObject *s) { bbSelTrocaClick(s); };
    Bon.bbSel->OnClick = [this](TObject *s) { bbSelBonClick(s); };
    bbSelect->OnClick = [this](TObject *s) { bbSelectClick(s); };
    using L = TDMRCA::Listagem;
    const std::pair<TBitBtn *, L> impressoes[] = {
        {bbImpCli, L::Clientes},         {bbImpTit, L::Titulos},      {bbImpTitRes, L::TitulosResumido},
        {bbImpTitCob, L::TitulosCobranca}, {bbImpDev, L::Devolucoes}, {Troca.bbImp, L::Trocas},
        {bbImpCart, L::Carteira},        {Bon.bbImp, L::Bonificacoes}};
    // Each print button captures its listing by value and reads the representative on screen when
    // clicked, not when the form is built.
    for (const auto &[b, listagem] : impressoes)
        b->OnClick = [this, listagem](TObject *) { executa([&] { tformrca::modulo().Imprime(listagem, VendedorNaTela()); }); };
    const std::pair<TBitBtn *, TQuery TDMRCA::*> exportacoes[] = {
        {bbExpCli, &TDMRCA::QueryCli},   {bbExpTit, &TDMRCA::QueryTit},      {bbExpTitCob, &TDMRCA::QueryTitCob},
        {bbExpDev, &TDMRCA::QueryNFDev}, {bbExpDevMot, &TDMRCA::QueryDevMot}};
    // Each export button holds a pointer to a query member of TDMRCA and passes that query, with
    // the partner name on screen, to the module.
    for (const auto &[b, consulta] : exportacoes)
        b->OnClick = [this, consulta](TObject *) {
            executa([&] {
                TDMRCA &m = tformrca::modulo();
                m.Exporta(&(m.*consulta), DBEditParDes->Text());
            });
        };

    // A customer left in the titles' filter with another code selects at
    // once.
    auto saidaAnterior = EditParCod->OnExit;
    // The handler already on the field runs first and is kept. m_clienteSelecionado remembers the
    // last code that selected, so leaving the field with the same code does not select again.
    EditParCod->OnExit = [this, saidaAnterior](TObject *s) {
        if (saidaAnterior)
            saidaAnterior(s);
        if (EditParCod->Text() != m_clienteSelecionado) {
            m_clienteSelecionado = EditParCod->Text();
            bbSelTitClick(s);
        }
    };
}

// Each show reopens QueryPar with code 0 and resets the pickers of the titles, returns and
// exchanges tabs to the server's date, before IniciaForm.
void TFormRCA::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    QueryPar.Close();
    QueryPar.Params[0].SetAsInteger(0);
    QueryPar.Open();
    const QDateTime agora = DataHoraServidor();
    for (TDateTimePicker *d : {DTPTitIni, DTPTitFim, DTPDevIni, DTPDevFim, Troca.DTPIni, Troca.DTPFim})
        d->SetDateTime(agora);
    IniciaForm(this, &DsRCA);
}

void TFormRCA::FormClose(TObject *Sender, TCloseAction &Action)
{
    // A save refused keeps the screen open as typed.
    if (!kv::ConfirmaFechamento(
            tformrca::emEdicao(&QueryPar),
            [this] {
                tbGravarClick(tbGravar);
                return !tformrca::emEdicao(&QueryPar);
            },
            [this] { Cancelar(); })) {
        // caNone keeps the form open.
        Action = caNone;
        return;
    }
    // Once closing goes ahead, QueryRCA is closed, the module's result sets are closed, and the
    // registration is taken back out.
    QueryRCA.Close();
    if (DMRCA)
        DMRCA->FechaConsultas();
    kv::RetiraCadastroParceiro(kv::CadastroParceiro::RCA);
    TFormBase::FormClose(Sender, Action);
}

// Every report action runs through here. A silent abort is swallowed, a kv::BaseException is shown
// as a message, and any other exception propagates.
void TFormRCA::executa(const std::function<void()> &acao)
{
    try {
        acao();
    } catch (const EAbort &) {
        // The silent abort has said what it had to.
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
}

bool TFormRCA::rcaCarregado() const
{
    // A new, unsaved row whose code is still 0 does not count as loaded, so Alterar, Excluir and
    // the toolbar treat it as nothing loaded.
    return QueryRCA.Active() && !QueryRCA.IsEmpty() && codigoRCA() > 0;
}

int TFormRCA::codigoRCA() const
{
    // Returns 0 when QueryRCA is closed.
    return QueryRCA.Active() ? QueryRCA.FieldByName(QStringLiteral("rcaparcod"))->AsInteger() : 0;
}

TProvedorSQL TFormRCA::ProvedorDe(QWidget *codigo) const
{
    // A linear search of the registered lookups. A code editor that was never registered gets an
    // empty provider.
    for (const auto &l : m_lookups)
        if (l.first == codigo)
            return l.second;
    return {};
}

void TFormRCA::DsRCAStateChange(TDataSource *)
{
    // The toolbar follows the representative's edit state and whether one is loaded. Lookup
    // buttons work only in edit, and the definition date follows the partner's edit state.
    const bool editando = tformrca::emEdicao(&QueryRCA);
    kv::HabilitaBarraPadrao(this, editando, rcaCarregado(), PodeIncluir, PodeAlterar, PodeExcluir);
    for (TButton *b : m_botoesEdicao)
        b->SetEnabled(editando);
    DTPDebCred->SetEnabled(tformrca::emEdicao(&QueryPar));
    // A valid stored number is not changed while altering; a new one, or an
    // invalid one, can be typed.
    if (QueryPar.Active()) {
        TField *documento = QueryPar.FieldByName(QStringLiteral("parcnpjcpf"));
        // The document field and its editor are locked or unlocked together, so what the user sees
        // matches what the dataset will accept.
        const bool travado = DocumentoParceiroTravado(QueryPar, &QueryRCA);
        documento->SetReadOnly(travado);
        DBEditParCNPJCPF->SetReadOnly(travado);
    }
}

void TFormRCA::tbNovoClick(TObject *)
{
    // The new representative takes over these two flags from the one on
    // screen, as the boxes show them now.
    m_avAnterior = DBCBRcaAv->isChecked();
    // The flags are taken from the check boxes before QueryPar.Insert clears the screen, because
    // QueryRCANewRecord reads them afterwards.
    m_roteirizacaoAnterior = DBCBRcaUsaRoterizacao->isChecked();
    for (TEdit *e : {EditMunDes, EditMunUF, EditBanDes, EditCrDes, EditSupDes, EditLpDes, EditEmpDes})
        e->Clear();
    // QueryRCANewRecord copies parcod from QueryPar, so the partner row must be inserted before
    // the representative row.
    QueryPar.Insert();
    PageControl1->SetActivePageIndex(0);
    // Starts the date at the zero date, the same value a row without a definition date shows.
    DTPDebCred->SetDate(tformrca::kDataZero);
}

void TFormRCA::QueryParNewRecord(TDataSet *DataSet)
{
    // After the new partner's defaults are set, the focus goes to the document number, the first
    // field of the registration tab.
    kv::IniciaNovoParceiro(DataSet);
    DBEditParCNPJCPF->setFocus();
}

void TFormRCA::QueryRCANewRecord(TDataSet *DataSet)
{
    auto f = [DataSet](const char *nome) { return DataSet->FieldByName(QString::fromLatin1(nome)); };
    // The role row takes the partner's code as it stands now. grava rewrites it with the final
    // code when a new partner is saved.
    f("rcaparcod")->SetValue(QueryPar.FieldByName(QStringLiteral("parcod"))->Value());
    // New representatives start with commission type P and copy the two flags as S or N from the
    // boxes read in tbNovoClick.
    f("rca_tipo_comissao")->SetAsString(QStringLiteral("P"));
    f("rcaav")->SetAsString(m_avAnterior ? QStringLiteral("S") : QStringLiteral("N"));
    f("rca_usa_roterizacao")->SetAsString(m_roteirizacaoAnterior ? QStringLiteral("S") : QStringLiteral("N"));
}

void TFormRCA::tbAlterarClick(TObject *)
{
    // With nothing loaded, Alterar does nothing.
    if (!rcaCarregado())
        return;
    // The representative row follows into edit.
    QueryPar.Edit();
}

void TFormRCA::QueryParBeforePost(TDataSet *DataSet)
{
    // A new partner whose first write was refused is posted again in edit
    // state, but it is still new.
    const bool inserindo = DataSet->State() == dsInsert || DataSet->UpdateStatus() == usInserted;
    TField *documento = DataSet->FieldByName(QStringLiteral("parcnpjcpf"));
    // The number is stored as typed; only the blanks around it go.
    if (documento->AsString() != documento->AsString().trimmed())
        documento->SetAsString(documento->AsString().trimmed());
    // The last-change date comes from the server's clock, not the workstation's.
    DataSet->FieldByName(QStringLiteral("pardua"))->SetAsDateTime(DataHoraServidor());
    kv::ExigeCampos(DataSet, tformrca::kObrigatoriosPar);
    // The role row is posted inside the partner's post, so its BeforePost checks its own required
    // fields first. An exception there stops the partner post too.
    if (tformrca::emEdicao(&QueryRCA))
        QueryRCA.Post();
    ValidaEGeraSQL(&DsPar, QStringLiteral("par"), QStringLiteral("parcod"));
    // A code is drawn only for a new partner that has none yet. A retry keeps the code drawn on
    // the first attempt.
    if (inserindo && DataSet->FieldByName(QStringLiteral("parcod"))->AsInteger() <= 0)
        DataSet->FieldByName(QStringLiteral("parcod"))->SetAsInteger(kv::NovoCodigoParceiro());
}

void TFormRCA::QueryRCABeforePost(TDataSet *DataSet)
{
    kv::ExigeCampos(DataSet, tformrca::kObrigatoriosRca);
    // Runs only after the representative's required fields are present.
    GeraSQLPapeisParceiro();
}

void TFormRCA::tbGravarClick(TObject *)
{
    if (!tformrca::emEdicao(&QueryPar))
        return;
    // Computed before posting, because the post changes the state this tests.
    const bool inserindo = QueryPar.State() == dsInsert || QueryPar.UpdateStatus() == usInserted;
    // Nothing stored gives the representative back as typed.
    kv::TelaDigitada digitada(this, {&QueryPar, &QueryRCA});
    digitada.MantemChave(QueryPar, QStringLiteral("parcod"));
    // Of the record's lookups, the supervisor and the company are checked
    // when their code is still in the focused field.
    if (!kv::ConfereCodigoFocado(this, {{DBEditRcaSupParCod, ProvedorDe(DBEditRcaSupParCod)},
                                        {DBEditRcaFvEmpParCod, ProvedorDe(DBEditRcaFvEmpParCod)}}))
        return;
    // The date is copied into the row only when it differs, so an unchanged date does not modify
    // the row.
    if (tformrca::emEdicao(&QueryRCA)) {
        TField *definicao = QueryRCA.FieldByName(QStringLiteral("rca_d_debcred"));
        if (definicao->AsDate() != DTPDebCred->Date())
            definicao->SetAsDate(DTPDebCred->Date());
    }
    // A post that fails stops the save; the partner stays in edit with what was typed.
    if (!kv::PostaCadastro(QueryPar, PageControl1))
        return;
    // Only a successful write marks the typed screen as stored. Otherwise TelaDigitada keeps the
    // values as typed.
    if (grava(inserindo))
        digitada.Gravada();
}

bool TFormRCA::grava(bool inserindo)
{
    // The code is read before the write. After a successful save the form reloads that
    // representative.
    const int codigo = QueryPar.FieldByName(QStringLiteral("parcod"))->AsInteger();
    // For a new partner, the callback gets the code actually stored and writes it into rcaparcod,
    // so the role row points at that partner.
    const bool gravado = kv::GravaParceiroComPapel(this, QueryPar, QueryRCA, PageControl1, [this, inserindo](int novo) {
        if (inserindo) {
            QueryRCA.Edit();
            QueryRCA.FieldByName(QStringLiteral("rcaparcod"))->SetAsInteger(novo);
            QueryRCA.Post();
        }
    });
    if (gravado)
        CarregaRCA(codigo);
    return gravado;
}

void TFormRCA::Cancelar()
{
    // Both edits are cancelled and the cached updates are discarded. The screen then reloads the
    // current code, or code 0 when there is none.
    if (tformrca::emEdicao(&QueryPar))
        QueryPar.Cancel();
    if (tformrca::emEdicao(&QueryRCA))
        QueryRCA.Cancel();
    QueryPar.CancelUpdates();
    QueryRCA.CancelUpdates();
    const int codigo = codigoRCA();
    CarregaRCA(codigo > 0 ? codigo : 0);
}

void TFormRCA::CarregaRCA(int codigo)
{
    // Reopening with a new parameter is how the form moves between representatives. The partner
    // follows in QueryRCAAfterScroll.
    QueryRCA.Close();
    QueryRCA.Params[0].SetAsInteger(codigo);
    QueryRCA.Open();
    // For an empty result, the scroll handler is called directly, so the descriptions, the date
    // and the panel are cleared and QueryPar moves to code 0.
    if (QueryRCA.IsEmpty())
        QueryRCAAfterScroll(&QueryRCA);
    DsRCAStateChange(&DsRCA);
}

void TFormRCA::QueryRCAAfterScroll(TDataSet *DataSet)
{
    const int codigo = DataSet->IsEmpty() ? 0 : codigoRCA();
    // One round trip returns the descriptions in a fixed order, and alvos follows that order:
    // category, bank, supervisor, municipality, state, book, company. A missing value gives an
    // empty text through value(i).
    const QVariantList d =
        RetornaValor(QStringLiteral("Select (select crdes from cr where crcod=rcacrcod),(select bandes from ban where "
                                    "bancod=rcabancod), (select pardes from par where parcod = rcasupparcod ), (select "
                                    "mundes from mun where muncod = parmuncod ), (select munufsigla from mun where "
                                    "muncod = parmuncod ), (select lpdes from lp where lpcod = rcalpcod ), (select "
                                    "pardes from par where parcod = rca_fv_empparcod ), (select pardes from par where "
                                    "parcod = rcasupparcod ) from rca join par on parcod = rcaparcod and rcaparcod=:0"),
                     codigo)
            .toList();
    TEdit *const alvos[] = {EditCrDes, EditBanDes, EditSupDes, EditMunDes, EditMunUF, EditLpDes, EditEmpDes};
    for (int i = 0; i < int(std::size(alvos)); ++i)
        alvos[i]->SetText(d.value(i).toString());
    TField *definicao = DataSet->FieldByName(QStringLiteral("rca_d_debcred"));
    // The stored definition date is shown only for a loaded row with a date. Otherwise the picker
    // shows the zero date.
    DTPDebCred->SetDate(codigo > 0 && !definicao->IsNull() ? definicao->AsDate() : tformrca::kDataZero);
    AtualizaDebitoCredito();
    // Outside edit the partner is reloaded on the same code, 0 when empty, which keeps both
    // datasets on the same person. During edit the partner row is left as typed.
    if (!tformrca::emEdicao(&QueryPar)) {
        QueryPar.Close();
        QueryPar.Params[0].SetAsInteger(codigo);
        QueryPar.Open();
    }
}

void TFormRCA::QueryParAfterScroll(TDataSet *DataSet)
{
    MascaraDocumento(DataSet->FieldByName(QStringLiteral("parcnpjcpf")));
    MostraCodigo(this, DataSet);
}

void TFormRCA::AtualizaDebitoCredito()
{
    // The server is asked only for a loaded representative whose rcausadebcred is S. Otherwise
    // every box is reset.
    const int codigo = QueryRCA.Active() && !QueryRCA.IsEmpty() ? codigoRCA() : 0;
    const bool usa = codigo > 0
                     && QueryRCA.FieldByName(QStringLiteral("rcausadebcred"))->AsString() == QLatin1String("S");
    QVariantList valores;
    if (usa) {
        QStringList colunas;
        for (const char *c : ColunasDebCred)
            colunas << QString::fromLatin1(c);
        // Asks for the 24 columns in ColunasDebCred's order, binding the company code and the
        // representative code. Position i of the answer fills EditDebCred[i].
        valores = RetornaValor(QStringLiteral("select ") + colunas.join(QLatin1Char(','))
                                   + QStringLiteral(" from f_calc_debcred(:0,:1,null,null,null) where dc_rca_cod = :2"),
                               QVariantList{CodigoEmpresa, codigo, codigo})
                      .toList();
    }
    for (int i = 0; i < 24; ++i) {
        kv::Decimal v;
        // A missing or unconvertible value, or a representative that does not use the feature,
        // falls back to a default-constructed Decimal.
        if (!usa || !kv::Decimal::fromVariant(valores.value(i), &v))
            v = kv::Decimal();
        EditDebCred[i]->SetText(v.format(u"#,##0.00"));
        if (EditDebCred[i] == EditSaldo)
            EditSaldo->Font()->SetColor(v.sign() < 0 ? clRed : clBlack);
    }
}

void TFormRCA::tbExcluirClick(TObject *)
{
    // With nothing loaded, Excluir does nothing.
    if (!rcaCarregado())
        return;
    const int codigo = codigoRCA();
    const QList<QPair<QString, QString>> usos = tformrca::usosQueImpedemExclusao();
    // Both customer links are told: the user learns every reason at once.
    bool recusado = false;
    for (int i = 0; i < 2; ++i)
        if (ExisteRegistro(usos[i].first, codigo)) {
            Mensagem(usos[i].second, 8);
            recusado = true;
        }
    // Any customer link stops the deletion after its messages. The orders, invoices and movements
    // are then checked by kv::RecusaSeEmUso.
    if (recusado || kv::RecusaSeEmUso(usos.mid(2), codigo))
        return;
    ConfirmaExclusao(&DsRCA, QueryPar.FieldByName(QStringLiteral("pardes"))->AsString(),
                     QStringLiteral("o Representante Comercial de Venda"));
    // If the confirmation left no deletion pending in QueryRCA's cache, the action ends here
    // without touching the database.
    if (!QueryRCA.UpdatesPending())
        return;
    // Asked again under the representative's lock: a row naming him saved by
    // another workstation while the question was shown refuses the deletion.
    CarregaRCA(kv::ExcluiComDependentes(this, QueryRCA, {}, codigo,
                                        QStringLiteral("select rcaparcod from rca where rcaparcod = :0 for update"),
                                        usos)
                   ? 0
                   : codigo);
}

void TFormRCA::tbBuscarClick(TObject *)
{
    // Searches by name, ordered by situation, with inactive rows (parsit I) painted red. The
    // choice lands on DsRCA, and the toolbar is then refreshed for it.
    PesquisaFiltro(QStringLiteral("select rcaparcod,pardes as nome,parfan as apelido,parcnpjcpf as CPF, parsit from "
                                  "rca,par where (rcaparcod=parcod) and (pardes like :0) order by parsit"),
                   &DsRCA, QStringLiteral("parsit"), {QStringLiteral("I")}, {clRed}, DBEditParCNPJCPF, true, false);
    DsRCAStateChange(&DsRCA);
}

void TFormRCA::tbListagemClick(TObject *)
{
    // Opens the registered listing screen by its class name.
    kv::MostraTela(QStringLiteral("TFormRelRCA"));
}

// Each filter struct copies the widget values as they are, including indices of -1, and leaves
// their meaning to the module.
TDMRCA::FiltroClientes TFormRCA::FiltroClientes() const
{
    TDMRCA::FiltroClientes f;
    f.situacao = RGSituacaoCli->ItemIndex();
    f.somenteBloqueados = CBBloqueados->Checked();
    f.localidade = EditLocCod->Text();
    f.ordem = RGOrdemCli->ItemIndex();
    f.crescente = CBCrescenteCli->Checked();
    return f;
}

TDMRCA::FiltroTitulos TFormRCA::FiltroTitulos() const
{
    TDMRCA::FiltroTitulos f;
    f.status = CBStatus->ItemIndex();
    f.data = RGDataTit->ItemIndex();
    f.periodo = {CBQualquerDataTit->Checked(), DTPTitIni->Date(), DTPTitFim->Date()};
    f.cliente = EditParCod->Text();
    f.cobranca = EditTCCod->Text();
    f.ordem = RGOrdemTit->ItemIndex();
    f.crescente = CBCrescenteTit->Checked();
    return f;
}

TDMRCA::FiltroDevolucoes TFormRCA::FiltroDevolucoes() const
{
    TDMRCA::FiltroDevolucoes f;
    f.periodo = {CBQualquerDataDev->Checked(), DTPDevIni->Date(), DTPDevFim->Date()};
    f.ordem = RGOrdemDev->ItemIndex();
    f.crescente = CBCrescenteDev->Checked();
    return f;
}

TDMRCA::FiltroNotas TFormRCA::FiltroNotas(const AbaNotas &a) const
{
    TDMRCA::FiltroNotas f;
    f.data = a.CBData->ItemIndex();
    f.periodo = {a.CBQualquerData->Checked(), a.DTPIni->Date(), a.DTPFim->Date()};
    f.ordem = a.RGOrdem->ItemIndex();
    f.crescente = a.CBCrescente->Checked();
    f.percentualDesconto = a.EditPercDesc->Text();
    return f;
}

TDMRCA::FiltroCarteira TFormRCA::FiltroCarteira() const
{
    TDMRCA::FiltroCarteira f;
    f.situacao = RGSituacaoCart->ItemIndex();
    f.data = RGDataCart->ItemIndex();
    f.periodo = {CBQualquerDataCart->Checked(), DTPCartIni->Date(), DTPCartFim->Date()};
    f.cliente = EditPar2->Text();
    f.cobranca = EditTC2->Text();
    f.ordem = RGOrdemCart->ItemIndex();
    f.crescente = CBCrescenteCart->Checked();
    return f;
}

TDMRCA::Vendedor TFormRCA::VendedorNaTela() const
{
    TDMRCA::Vendedor v;
    v.nome = DBEditParDes->Text();
    v.codigo = QString::number(codigoRCA());
    // The cell phone is found by name because its editor is created in the phone loop and no
    // member keeps it.
    v.celular = findChild<TDBEdit *>(QStringLiteral("DBEditParCel"))->Text();
    return v;
}

void TFormRCA::bbSelCliClick(TObject *)
{
    // Each selection uses the representative's current code and then shows the module's totals for
    // that selection in the tab's summary panel.
    executa([this] {
        tformrca::modulo().SelecionaClientes(codigoRCA(), FiltroClientes());
        PanelCli->SetCaption(tformrca::modulo().TotaisClientes.resumo);
    });
}

void TFormRCA::bbSelTitClick(TObject *)
{
    executa([this] {
        tformrca::modulo().SelecionaTitulos(codigoRCA(), FiltroTitulos());
        PanelTit->SetCaption(tformrca::modulo().TotaisTitulos.resumo);
    });
}

void TFormRCA::bbSelDevClick(TObject *)
{
    executa([this] {
        tformrca::modulo().SelecionaDevolucoes(codigoRCA(), FiltroDevolucoes());
        PanelDev->SetCaption(tformrca::modulo().TotaisDevolucoes.resumo);
    });
}

void TFormRCA::bbSelTrocaClick(TObject *)
{
    executa([this] {
        tformrca::modulo().SelecionaTrocas(codigoRCA(), FiltroNotas(Troca));
        Troca.Panel->SetCaption(tformrca::modulo().TotaisTrocas.resumo);
    });
}

void TFormRCA::bbSelBonClick(TObject *)
{
    executa([this] {
        tformrca::modulo().SelecionaBonificacoes(codigoRCA(), FiltroNotas(Bon));
        Bon.Panel->SetCaption(tformrca::modulo().TotaisBonificacoes.resumo);
    });
}

void TFormRCA::bbSelectClick(TObject *)
{
    executa([this] {
        tformrca::modulo().SelecionaCarteira(codigoRCA(), FiltroCarteira());
        PanelCart->SetCaption(tformrca::modulo().TotaisCarteira.resumo);
    });
}
