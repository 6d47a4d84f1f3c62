/*
 * A register form for one partner role, configured by MembroCadastroPapel: names, the role's data
 * source, its key and category columns, the usage checks, the statements and the extra required
 * fields. Partner fields bind to the shared DsPar over QueryPar, and role fields to the role
 * source. The constructor wraps the module's OnStateChange and AfterScroll handlers so they run
 * before the form's own, and the destructor puts them back. FormCreate announces the register and
 * serves the role source, FormShow reopens the partner query, and FormClose withdraws it all.
 * Toolbar actions run inside ComAviso, and saving posts the partner dataset after AntesDeGravar
 * sets its required fields.
 */
#include "registers/FormCadastroPapel.h"

#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/Privilegios.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "core/RotinasGravacao.h"
#include "core/Sessao.h"
#include "core/TCriadorLookup.h"
#include "core/ValidacaoCodigo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TDBRadioGroup.h"
#include "registers/ModuloCadastrosPlanos.h"
#include "registers/RotinasCadastros.h"
#include "registers/RotinasParceiro.h"
#include "registers/TDMVen.h"
#include "shell/DatasetsCompartilhados.h"

namespace kv {

namespace {

// Throws when the shared datasets are absent, so callers fail with a message instead of
// dereferencing null.
DatasetsCompartilhados &compartilhados()
{
    if (!CadastrosComp)
        throw Exception(RotinaIndisponivel(QStringLiteral("CadastrosComp")));
    return *CadastrosComp;
}

// A search button carrying a hint that names its list.
TBitBtn *botaoPapel(QWidget *pai, const char *nome, const char *dica, int x, int y)
{
    TBitBtn *b = BotaoBusca(pai, nome, x, y);
    b->SetHint(QString::fromUtf8(dica));
    return b;
}

} // namespace

FormCadastroPapel::FormCadastroPapel(QWidget *parent, MembroCadastroPapel membro)
    : TFormBase(parent), m_membro(std::move(membro))
{
    // The module and the shared datasets exist before any of these forms.
    ModuloVendas();
    // Called for its check alone: without the shared datasets the constructor throws before
    // building any control.
    compartilhados();
    SetName(QString::fromLatin1(m_membro.nome));
    SetCaption(m_membro.caption);
    SetKeyPreview(true);
    resize(760, 520);

    PanelTitulo = kv::PainelTituloEm(this, m_membro.cabecalho);
    ToolBar1 = BarraPadrao(this,
                           {{&tbNovo, "tbNovo"}, {&tbAlterar, "tbAlterar"}, {&tbGravar, "tbGravar"},
                            {&tbExcluir, "tbExcluir"}, {nullptr, ""}, {&tbBuscar, "tbBuscar"},
                            {&tbListagem, "tbListagem"}, {nullptr, ""}, {&tbAjuda, "tbAjuda"}, {nullptr, ""},
                            {&tbSair, "tbSair"}},
                           53, 36);
    PanelCodigo = new TPanel(this);
    PanelCodigo->SetName(QStringLiteral("PanelCodigo"));
    PanelCodigo->SetAlign(alTop);
    PanelCodigo->SetHeight(24);
    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    TabCadastro = new TTabSheet(PageControl1, QStringLiteral("Cadastro"));
    TabCadastro->SetName(QStringLiteral("TabCadastro"));

    // The last argument is the maximum length. 0, as for the RG issue date, leaves the edit's own
    // limit.
    DBEditParDes = EditParceiro("DBEditParDes", "pardes", QStringLiteral("Descrição"), 8, 4, 380, 80);
    DBEditParCNPJCPF =
        EditParceiro("DBEditParCNPJCPF", "parcnpjcpf", QStringLiteral("C.P.F./C.N.P.J."), 394, 4, 150, 18);
    EditParceiro("DBEditParRG", "parrg", QStringLiteral("RG"), 8, 44, 150, 254);
    EditParceiro("DBEditParRGOrg", "parrgorg", QStringLiteral("Órgão"), 164, 44, 70, 6);
    EditParceiro("DBEditParRGUF", "parrguf", QStringLiteral("UF"), 240, 44, 50, 6);
    EditParceiro("DBEditParRGDEmi", "parrgdemi", QStringLiteral("Dt Emissão RG"), 296, 44, 100, 0);
    EditParceiro("DBEditParRua", "parrua", QStringLiteral("Endereço"), 8, 84, 380, 60);
    EditParceiro("DBEditParBai", "parbai", QStringLiteral("Bairro"), 394, 84, 200, 60);
    EditParceiro("DBEditParCep", "parcep", QStringLiteral("CEP"), 600, 84, 94, 10);
    DBEditMunCod = EditParceiro("DBEditMunCod", "parmuncod", QStringLiteral("Município"), 8, 124, 70, 9);
    bbCidade = botaoPapel(TabCadastro, "bbCidade", "Listagem de Municípios", 82, 140);
    EditMunDes = CaixaDescricao(TabCadastro, "EditMunDes", 110, 140, 240);
    EditMunUf = CaixaDescricao(TabCadastro, "EditMunUf", 354, 140, 36);
    EditParceiro("DBEditParDDDFone", "pardddfone", QStringLiteral("DDD"), 8, 164, 36, 10);
    EditParceiro("DBEditParFone", "parfone", QStringLiteral("Fone"), 48, 164, 110, 15);
    EditParceiro("DBEditParDDDFax", "pardddfax", QStringLiteral("DDD"), 164, 164, 36, 10);
    EditParceiro("DBEditParFax", "parfax", QStringLiteral("Fax"), 204, 164, 110, 15);
    EditParceiro("DBEditParDDDCel", "pardddcel", QStringLiteral("DDD"), 320, 164, 36, 10);
    EditParceiro("DBEditParCel", "parcel", QStringLiteral("Celular"), 360, 164, 110, 15);
    DBEditParEmail = EditParceiro("DBEditParEmail", "paremail", QStringLiteral("E-mail"), 8, 204, 300, 50);
    // Typed e-mail addresses are forced to lowercase.
    DBEditParEmail->SetCharCase(ecLowerCase);
    // The category edit binds to the role source, on the column the member names, not to the
    // partner.
    DBEditCR = EditPapel("DBEditCR", m_membro.categoria, QStringLiteral("Categoria"), 8, 244, 60, 9);
    bbCR = botaoPapel(TabCadastro, "bbCR", "Listagem de Categorias de R.C.A.", 72, 260);
    EditCRDes = CaixaDescricao(TabCadastro, "EditCRDes", 100, 260, 280);

    if (m_membro.situacaoLigada) {
        auto *grupo = new TDBRadioGroup(TabCadastro, QStringLiteral("Situação"));
        grupo->SetValues({QStringLiteral("A"), QStringLiteral("I")});
        grupo->SetDataSource(&compartilhados().DsPar);
        grupo->SetDataField(QStringLiteral("parsit"));
        RGSituacao = grupo;
    } else {
        RGSituacao = new TRadioGroup(TabCadastro, QStringLiteral("Situação"));
    }
    RGSituacao->SetName(QStringLiteral("RGSituacao"));
    RGSituacao->SetItems({QStringLiteral("Ativo"), QStringLiteral("Inativo")});
    RGSituacao->SetColumns(2);
    RGSituacao->setGeometry(560, 4, 180, 40);

    // One provider serves both lookups and tells them apart by the sender.
    const TProvedorSQL lookups = provedor();
    new TCriadorLookup(DBEditCR, {EditCRDes}, bbCR, lookups);
    new TCriadorLookup(DBEditMunCod, {EditMunDes, EditMunUf}, bbCidade, lookups);
    DBEditParEmail->OnDblClick = [this](TObject *) { AbreURL(DBEditParEmail->Text(), QStringLiteral("E")); };
    // Both edits were created above under these names, so FindComponent finds them.
    for (const char *nome : {"DBEditParCNPJCPF", "DBEditParRG"})
        static_cast<TDBEdit *>(FindComponent(QString::fromLatin1(nome)))->OnEnter = [](TObject *s) {
            EntraCampoDocumento(s);
        };

    // The module's handlers of the role dataset run first; the form adds
    // its own steps after them while it lives.
    TDataSet *papel = m_membro.papel->DataSet();
    // The module's handlers are kept so the wrappers can call them first and the destructor can
    // restore them.
    m_estadoModulo = m_membro.papel->OnStateChange;
    m_rolagemModulo = papel->AfterScroll;
    m_membro.papel->OnStateChange = [this](TDataSource *s) {
        if (m_estadoModulo)
            m_estadoModulo(s);
        // The lookup buttons follow the role dataset's edit state after the module has reacted to
        // it.
        MudouEstado(EmEdicao(s->DataSet()));
    };
    papel->AfterScroll = [this](TDataSet *d) {
        if (m_rolagemModulo)
            m_rolagemModulo(d);
        MostrouRegistro();
    };

    OnCreate = [this](TObject *s) { FormCreate(s); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    // Form keys act on the shared partner source.
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) { TeclaForm(&compartilhados().DsPar, k, nullptr, this); };
    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbListagem->OnClick = [this](TObject *s) { tbListagemClick(s); };
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(58); };
    tbSair->OnClick = [this](TObject *) { Close(); };
}

FormCadastroPapel::~FormCadastroPapel()
{
    // The register is withdrawn even if FormClose never ran.
    retira();
    // The served entry is cleared only while it still points to this form, so a later form's entry
    // is left alone.
    if (FormDaFonte(m_membro.papel).form == this)
        ServeFonte(m_membro.papel, FormServido{});
    // The module outlives the form: its handlers go back to what they were.
    if (DMVen) {
        m_membro.papel->OnStateChange = m_estadoModulo;
        m_membro.papel->DataSet()->AfterScroll = m_rolagemModulo;
    }
}

TDataSet *FormCadastroPapel::Parceiro() const
{
    return &compartilhados().QueryPar;
}

TDBEdit *FormCadastroPapel::EditParceiro(const char *nome, const char *coluna, const QString &rotulo, int x, int y,
                                         int largura, int tamanho)
{
    TDBEdit *e = EditComRotulo(TabCadastro, &compartilhados().DsPar, nome, coluna, rotulo, x, y, largura);
    // With tamanho 0 the edit keeps its default maximum length.
    if (tamanho)
        e->SetMaxLength(tamanho);
    return e;
}

TDBEdit *FormCadastroPapel::EditPapel(const char *nome, const char *coluna, const QString &rotulo, int x, int y,
                                      int largura, int tamanho)
{
    TDBEdit *e = EditComRotulo(TabCadastro, m_membro.papel, nome, coluna, rotulo, x, y, largura);
    if (tamanho)
        e->SetMaxLength(tamanho);
    return e;
}

// Type 1 yields the statement that reads descriptions by code. Type 2 yields the search statement,
// with :0 a like pattern. Any other type leaves sql unchanged.
TProvedorSQL FormCadastroPapel::provedor() const
{
    const QString municipio = m_membro.sqlBuscaMunicipio;
    return [this, municipio](QObject *s, quint8 tipo, QString &sql) {
        // The category edit gets the cr statements; any other sender gets the municipality ones.
        const bool categoria = s == DBEditCR;
        if (tipo == 1)
            sql = categoria ? QStringLiteral("select crdes from cr where crcod=:0")
                            : QStringLiteral("select mundes,munufsigla from mun where muncod=:0");
        else if (tipo == 2)
            sql = categoria ? QStringLiteral("select crcod,crdes from cr where crdes like :0 order by crdes")
                            : municipio;
    };
}

void FormCadastroPapel::retira()
{
    RetiraCadastro(m_membro.cadastro, this);
}

void FormCadastroPapel::FormCreate(TObject *Sender)
{
    TFormBase::FormCreate(Sender);
    // Privileges are read before the register is announced and served, so both see the final
    // rights.
    VerificaPrivilegios(PodeIncluir, PodeAlterar, PodeExcluir);
    PageControl1->SetActivePageIndex(0);
    AnunciaCadastro(m_membro.cadastro, this, m_membro.papel, PodeIncluir, PodeExcluir, PodeAlterar);
    ServeFonte(m_membro.papel, FormServido{this, PodeIncluir, PodeExcluir, PodeAlterar});
}

void FormCadastroPapel::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    // The partner query is reopened with its first parameter 0 before IniciaForm sets up the form.
    TQuery &par = compartilhados().QueryPar;
    par.Close();
    par.Params[0].SetAsInteger(0);
    par.Open();
    IniciaForm(this, m_membro.papel);
    // The lookup buttons take their state from the role dataset right away, without waiting for a
    // state change.
    MudouEstado(EmEdicao(m_membro.papel->DataSet()));
    HabilitaBotoes(m_membro.papel, this, PodeIncluir, PodeExcluir, PodeAlterar);
}

void FormCadastroPapel::FormClose(TObject *Sender, TCloseAction &Action)
{
    // The partner query is closed through FechaForm, then the role dataset, then the register is
    // withdrawn, and only then does the base close run.
    FechaForm(this, &compartilhados().QueryPar);
    m_membro.papel->DataSet()->Close();
    retira();
    TFormBase::FormClose(Sender, Action);
}

void FormCadastroPapel::MudouEstado(bool editando)
{
    // The module enables these for some roles only.
    bbCidade->SetEnabled(editando);
    bbCR->SetEnabled(editando);
}

void FormCadastroPapel::MostrouRegistro() {}

void FormCadastroPapel::AntesDeGravar()
{
    TDataSet *par = Parceiro();
    // The shared dataset's own required fields give way to the role's.
    par->FieldByName(QStringLiteral("parierg"))->SetRequired(false);
    for (const auto &[coluna, rotulo] : m_membro.obrigatorios) {
        TField *f = par->FieldByName(coluna);
        f->SetRequired(true);
        f->SetDisplayLabel(rotulo);
    }
}

void FormCadastroPapel::tbNovoClick(TObject *)
{
    // Runs the steps under ComAviso; tbGravarClick uses its bool result as the success of the
    // save.
    ComAviso([this] {
        // These description boxes are not data-bound, so a new record would otherwise show the
        // previous one's descriptions.
        for (TEdit *e : {EditMunDes, EditMunUf, EditCRDes})
            e->Clear();
        TDataSet *par = Parceiro();
        if (!par->Active())
            par->Open();
        par->Insert();
        PageControl1->SetActivePageIndex(0);
    });
}

void FormCadastroPapel::tbAlterarClick(TObject *)
{
    TDataSet *papel = m_membro.papel->DataSet();
    // Editing needs a role row on screen.
    if (papel->Active() && !papel->IsEmpty())
        ComAviso([this] { Parceiro()->Edit(); });
}

void FormCadastroPapel::tbGravarClick(TObject *)
{
    TDataSet *par = Parceiro();
    // Nothing to save unless the partner is being inserted or edited.
    if (!EmEdicao(par))
        return;
    // A code typed and not left yet is checked before the post.
    if (!ConfereCodigoFocado(this, {{DBEditCR, provedor()}, {DBEditMunCod, provedor()}}))
        return;
    // The required fields are set right before the post, so they apply to this save only.
    const bool gravado = ComAviso([this, par] {
        AntesDeGravar();
        par->Post();
    });
    // A failed write leaves everything pending: the partner goes back to
    // its edit so the user corrects and saves again.
    if (!gravado && !EmEdicao(par) && par->UpdatesPending())
        ComAviso([par] { par->Edit(); });
}

void FormCadastroPapel::tbExcluirClick(TObject *)
{
    TDataSet *papel = m_membro.papel->DataSet();
    if (!papel->Active() || papel->IsEmpty())
        return;
    ComAviso([this, papel] {
        // The key comes from the role row and the description from the partner's pardes. The usage
        // checks run in the member's order.
        ExcluiSeLivre(m_membro.papel, m_membro.usos, papel->FieldByName(QString::fromLatin1(m_membro.chave))->Value(),
                      Parceiro()->FieldByName(QStringLiteral("pardes"))->AsString(), m_membro.entidade);
    });
}

void FormCadastroPapel::tbBuscarClick(TObject *)
{
    // After a search, focus goes to the CPF/CNPJ edit.
    ComAviso([this] { Pesquisa(m_membro.sqlBusca, m_membro.papel, DBEditParCNPJCPF, true); });
}

void FormCadastroPapel::tbListagemClick(TObject *)
{
    ComAviso([this] { Listagem(m_membro.papel, m_membro.tituloListagem, m_membro.sqlListagem); });
}

} // namespace kv
