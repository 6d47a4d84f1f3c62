/*
 * Builds and runs the register of suppliers' representatives on the shared partner and
 * representative datasets. The constructor lays out edits bound to the partner source and wires a
 * municipality lookup and the toolbar. It announces the register as the open representative
 * register with the user's privileges, and chains onto the partner query's AfterOpen so each
 * opening relabels the partner fields and sets their required flags. The original labels and flags
 * are saved and put back by restauraCampos, which FormClose and the destructor both reach. Save,
 * delete, search and listing act on the same shared datasets, so their state is shared with any
 * other register that uses them.
 */
#include "registers/TFormRep.h"

#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/Privilegios.h"
#include "core/RegistroParceiro.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "core/RotinasGravacao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/ValidacaoCodigo.h"
#include "core/TelaDigitada.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TDBRadioGroup.h"
#include "registers/RotinasCadastros.h"
#include "registers/TDMPar.h"
#include "shell/DatasetsCompartilhados.h"
#include "shell/TDMComp.h"

#include <QApplication>

#include <algorithm>

// Cleared by the destructor only while it still points at the form being destroyed.
TFormRep *FormRep = nullptr;

namespace tformrep {

// What a representative needs: no document, no state registration; name,
// municipality and phone.
const struct {
    const char *nome, *rotulo;
    // rotulo becomes the field's display label and obrigatorio its required flag. A false entry
    // clears the flag whatever the shared dataset had, as for document and registration.
    bool obrigatorio;
} kCampos[] = {
    {"parcnpjcpf", "C.N.P.J./C.P.F.", false}, {"parierg", "I.E./R.G.", false}, {"pardes", "Razão / Nome", true},
    {"parfan", "Nome Fantasia", true},       {"parmuncod", "Município", true}, {"pardddfone", "DDD", true},
    {"parfone", "Fone", true},
};

// Gives the shared datasets or throws when they were never created. The constructor therefore
// fails before building any widget, and the handlers that use the datasets stop before touching a
// null pointer.
kv::DatasetsCompartilhados &cadastros()
{
    if (!kv::CadastrosComp)
        throw Exception(kv::RotinaIndisponivel(QStringLiteral("CadastrosComp")));
    return *kv::CadastrosComp;
}

} // namespace tformrep

// Builds the widgets first, then registers the form and hooks the partner query. The hook and
// registration come last, after VerificaPrivilegios has set the three permission flags they copy.
TFormRep::TFormRep(QWidget *parent) : TForm(parent)
{
    kv::DatasetsCompartilhados &cad = tformrep::cadastros();
    TDataSource *par = &cad.DsPar;
    SetName(QStringLiteral("FormRep"));
    SetCaption(QStringLiteral("Representante de Fornecedor"));
    SetKeyPreview(true);
    resize(760, 420);

    ToolBar1 = kv::BarraPadrao(this,
                               {{&tbNovo, "tbNovo"}, {&tbAlterar, "tbAlterar"}, {&tbGravar, "tbGravar"},
                                {&tbExcluir, "tbExcluir"}, {nullptr, ""}, {&tbBuscar, "tbBuscar"},
                                {&tbListagem, "tbListagem"}, {nullptr, ""}, {&tbAjuda, "tbAjuda"}, {nullptr, ""},
                                {&tbSair, "tbSair"}},
                               53, 36);
    PanelTitulo = kv::PainelTituloEm(this, QStringLiteral("REPRESENTANTE DE FORNECEDOR"));
    PanelCodigo = new TPanel(this);
    PanelCodigo->SetName(QStringLiteral("PanelCodigo"));
    PanelCodigo->SetAlign(alTop);
    PanelCodigo->SetHeight(24);
    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    auto *aba = new TTabSheet(PageControl1, QStringLiteral("Representantes"));
    aba->SetName(QStringLiteral("TabSheet1"));

    // Places a caption at (x, y) and an edit bound to the partner source 15 pixels below it. For
    // DBEditParDes the caption sits at y 4 and the 400-wide edit at y 19. The edit is returned so
    // callers can keep it or make it read-only.
    auto campo = [aba, par](const char *nome, const char *coluna, const char *titulo, int x, int y, int largura) {
        kv::RotuloEm(aba, titulo, x, y);
        return kv::EditDoCampo(aba, par, nome, coluna, x, y + 15, largura);
    };
    // Unbound read-only boxes that the municipality lookup fills with name and state.
    auto texto = [aba](const char *nome, int x, int y, int largura) {
        auto *e = new TEdit(aba);
        e->SetName(QString::fromLatin1(nome));
        e->setGeometry(x, y, largura, 22);
        e->SetReadOnly(true);
        return e;
    };
    DBEditParDes = campo("DBEditParDes", "pardes", "Descrição", 8, 4, 400);
    campo("DBEditParFan", "parfan", "Nome Fantasia", 414, 4, 320);
    DBEditParCNPJCPF = campo("DBEditParCNPJCPF", "parcnpjcpf", "C.N.P.J./C.P.F.", 8, 44, 150);
    campo("DBEditParRua", "parrua", "Rua", 164, 44, 330);
    campo("DBEditParBai", "parbai", "Bairro", 500, 44, 234);
    DBEditParMunCod = campo("DBEditParMunCod", "parmuncod", "Cidade", 8, 84, 70);
    bbCidade = kv::BotaoAoLado(aba, QStringLiteral("bbCidade"), QStringLiteral("..."), DBEditParMunCod);
    EditMunDes = texto("EditMunDes", 104, 99, 250);
    EditMunUf = texto("EditMunUf", 358, 99, 30);
    campo("DBEditParCep", "parcep", "CEP", 396, 84, 90);
    // Three pairs on one row, captions at y 124 and edits at 139. Each area code is 30 wide and
    // its number starts 34 pixels to its right, e.g. DDD at 8 and Fone at 42.
    const struct {
        const char *nome, *coluna, *titulo;
        int x, largura;
    } fones[] = {{"DBEditParDDDFone", "pardddfone", "DDD", 8, 30},  {"DBEditParFone", "parfone", "Fone", 42, 100},
                 {"DBEditParDDDFax", "pardddfax", "DDD", 148, 30},  {"DBEditParFax", "parfax", "Fax", 182, 100},
                 {"DBEditParDDDCel", "pardddcel", "DDD", 288, 30},  {"DBEditParCel", "parcel", "Celular", 322, 100}};
    for (const auto &f : fones)
        campo(f.nome, f.coluna, f.titulo, f.x, 124, f.largura);
    DBEditParEmail = campo("DBEditParEmail", "paremail", "E-mail", 8, 164, 360);
    DBEditParWww = campo("DBEditParWww", "parwww", "Página", 374, 164, 360);
    // E-mail and page are typed in lower case; the double-click handlers below open them trimmed.
    for (TDBEdit *e : {DBEditParEmail, DBEditParWww})
        e->SetCharCase(ecLowerCase);
    auto *situacao = new TDBRadioGroup(aba, QStringLiteral("Situação"));
    situacao->SetName(QStringLiteral("DBRGParSit"));
    situacao->SetItems({QStringLiteral("Ativo"), QStringLiteral("Inativo")});
    situacao->SetValues({QStringLiteral("A"), QStringLiteral("I")});
    situacao->SetColumns(2);
    situacao->setGeometry(8, 204, 200, 40);
    situacao->SetDataSource(par);
    situacao->SetDataField(QStringLiteral("parsit"));
    auto *rg = new TGroupBox(aba, QStringLiteral("Dados RG "));
    rg->SetName(QStringLiteral("GBRG"));
    rg->setGeometry(214, 200, 420, 56);
    const struct {
        const char *nome, *coluna, *titulo;
        // maximo caps how many characters may be typed; 0 leaves the edit without that cap.
        int x, largura, maximo;
    } rgs[] = {{"DBEditParRG", "parrg", "RG", 8, 130, 0},
               {"DBEditParRGOrg", "parrgorg", "Órgão", 144, 70, 6},
               {"DBEditParRGUF", "parrguf", "UF", 220, 70, 6},
               {"DBEditParRGDEmi", "parrgdemi", "Emissão", 296, 100, 0}};
    for (const auto &r : rgs) {
        kv::RotuloEm(rg, r.titulo, r.x, 12);
        TDBEdit *e = kv::EditDoCampo(rg, par, r.nome, r.coluna, r.x, 26, r.largura);
        if (r.maximo > 0)
            e->OnKeyPress = [e, maximo = r.maximo](TObject *, QChar &k) {
                if (k.unicode() >= 32 && e->Text().size() - e->selectedText().size() >= maximo)
                    k = QChar();
            };
    }
    // Creation and change dates are shown but not typed.
    campo("DBEditParDCad", "pardcad", "D. Cad.", 8, 264, 100)->SetReadOnly(true);
    campo("DBEditParDUA", "pardua", "D. Alt.", 114, 264, 100)->SetReadOnly(true);

    // Kind 1 fetches name and state for one code, in the order of the two read-only boxes. Kind 2
    // searches by a name pattern, and any other kind leaves sql as it came. This is kept as a
    // member because tbGravarClick checks the typed code with the same queries.
    m_lookupMunicipio = [](QObject *, quint8 tipo, QString &sql) {
        if (tipo == 1)
            sql = QStringLiteral("select mundes,munufsigla from mun where muncod=:0");
        else if (tipo == 2)
            sql = QStringLiteral("select muncod,mundes,munufsigla from mun where mundes like :0 order by mundes");
    };
    // Ties the municipality code, its two boxes and bbCidade to those queries.
    new TCriadorLookup(DBEditParMunCod, {EditMunDes, EditMunUf}, bbCidade, m_lookupMunicipio);
    // A double click opens the trimmed address, with a different mode letter for page and e-mail.
    DBEditParWww->OnDblClick = [this](TObject *) { AbreURL(DBEditParWww->Text().trimmed(), QStringLiteral("H")); };
    DBEditParEmail->OnDblClick = [this](TObject *) { AbreURL(DBEditParEmail->Text().trimmed(), QStringLiteral("E")); };

    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    OnPaint = [this](TObject *) { TrazMensagemFrente(this); };
    OnKeyPress = [](TObject *s, QChar &k) { TeclaPressionada(s, k); };
    // Each key press looks the shared datasets up again, so it throws if they are gone.
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) {
        TeclaForm(&tformrep::cadastros().DsPar, k, nullptr, this);
    };
    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbListagem->OnClick = [this](TObject *s) { tbListagemClick(s); };
    tbAjuda->OnClick = [](TObject *) { ::Application().HelpContext(33); };
    tbSair->OnClick = [this](TObject *) { Close(); };

    // Fills the three permission flags before they are copied into the registration below and used
    // by HabilitaBotoes.
    VerificaPrivilegios(PodeIncluir, PodeAlterar, PodeExcluir);
    // Announces this form as the open representative register with DsRep as its role source;
    // FormClose and the destructor take it back.
    kv::CadastroAberto aberto;
    aberto.cadastro = kv::CadastroParceiro::Representante;
    aberto.form = this;
    aberto.papel = &cad.DsRep;
    aberto.incluir = PodeIncluir;
    aberto.excluir = PodeExcluir;
    aberto.alterar = PodeAlterar;
    kv::RegistraCadastroParceiro(aberto);

    // Every opening of the shared partner dataset sets its own labels and
    // required fields: this register's go on top while it is open.
    m_aposAbrirAnterior = cad.QueryPar.AfterOpen;
    // The earlier handler runs first, so this register's labels and flags win over whatever it
    // sets.
    cad.QueryPar.AfterOpen = [this](TDataSet *ds) {
        if (m_aposAbrirAnterior)
            m_aposAbrirAnterior(ds);
        ajustaCampos(ds);
    };
    // An already open query would not fire AfterOpen until reopened, so its fields are adjusted
    // now.
    if (cad.QueryPar.Active())
        ajustaCampos(&cad.QueryPar);
}

// Puts the labels and the AfterOpen handler back before the form goes away, so the chained handler
// is unhooked. The registration is removed only while it still names this form, which leaves one
// held by another instance alone.
TFormRep::~TFormRep()
{
    restauraCampos();
    if (const kv::CadastroAberto *aberto = kv::CadastroParceiroAberto(kv::CadastroParceiro::Representante);
        aberto && aberto->form == this)
        kv::RetiraCadastroParceiro(kv::CadastroParceiro::Representante);
    if (FormRep == this)
        FormRep = nullptr;
}

// Applies each kCampos entry the dataset has and skips the names it lacks. A field's original
// label and flag are saved only the first time that field is met. Later openings run this again,
// so without that check they would save this register's own settings as originals.
void TFormRep::ajustaCampos(TDataSet *parceiro)
{
    for (const auto &c : tformrep::kCampos) {
        TField *f = parceiro->FindField(QString::fromLatin1(c.nome));
        if (!f)
            continue;
        const bool guardado = std::any_of(m_guardados.begin(), m_guardados.end(),
                                          [f](const CampoGuardado &g) { return g.campo == f; });
        if (!guardado)
            m_guardados.push_back({f, f->DisplayLabel(), f->Required()});
        f->SetDisplayLabel(QString::fromUtf8(c.rotulo));
        f->SetRequired(c.obrigatorio);
    }
}

// Runs once: m_fechado is set on the first full run, so the second of FormClose and the destructor
// returns at once. With the shared datasets gone it returns without touching them and without
// setting the flag. The saved AfterOpen goes back before the fields, and the saved list is
// emptied.
void TFormRep::restauraCampos()
{
    if (m_fechado || !kv::CadastrosComp)
        return;
    m_fechado = true;
    kv::CadastrosComp->QueryPar.AfterOpen = m_aposAbrirAnterior;
    for (const CampoGuardado &g : m_guardados) {
        g.campo->SetDisplayLabel(g.rotulo);
        g.campo->SetRequired(g.obrigatorio);
    }
    m_guardados.clear();
}

// Reopening the partner query with its first parameter at 0 also fires the chained AfterOpen,
// which reapplies labels and flags. bbCidade is disabled here, after IniciaForm and HabilitaBotoes
// have run.
void TFormRep::FormShow(TObject *)
{
    kv::DatasetsCompartilhados &cad = tformrep::cadastros();
    cad.QueryPar.Close();
    cad.QueryPar.Params[0].SetAsInteger(0);
    cad.QueryPar.Open();
    PageControl1->SetActivePageIndex(0);
    IniciaForm(this, &cad.DsRep);
    HabilitaBotoes(&cad.DsRep, this, PodeIncluir, PodeExcluir, PodeAlterar);
    bbCidade->SetEnabled(false);
}

// caFree makes the form delete itself. restauraCampos runs here first, so the destructor's call
// then returns at once.
void TFormRep::FormClose(TObject *, TCloseAction &Action)
{
    kv::DatasetsCompartilhados &cad = tformrep::cadastros();
    FechaForm(this, &cad.QueryPar);
    cad.QueryRep.Close();
    restauraCampos();
    kv::RetiraCadastroParceiro(kv::CadastroParceiro::Representante);
    Action = caFree;
}

// The lookup boxes are cleared by hand because they are not bound to the partner source. Both
// datasets are opened if needed before the partner row is inserted.
void TFormRep::tbNovoClick(TObject *)
{
    kv::DatasetsCompartilhados &cad = tformrep::cadastros();
    EditMunDes->Clear();
    EditMunUf->Clear();
    if (!cad.QueryRep.Active())
        cad.QueryRep.Open();
    if (!cad.QueryPar.Active())
        cad.QueryPar.Open();
    cad.QueryPar.Insert();
    DBEditParDes->SetFocus();
}

void TFormRep::tbAlterarClick(TObject *)
{
    kv::DatasetsCompartilhados &cad = tformrep::cadastros();
    // Edits only when a representative row and a partner row are both there.
    if (cad.QueryRep.Active() && !cad.QueryRep.IsEmpty() && !cad.QueryPar.IsEmpty())
        cad.QueryPar.Edit();
}

void TFormRep::tbGravarClick(TObject *)
{
    kv::DatasetsCompartilhados &cad = tformrep::cadastros();
    TQuery &par = cad.QueryPar;
    // There is nothing to save unless the partner query is being edited or inserted.
    if (!kv::EmEdicao(&par))
        return;
    // A municipality code still being typed is checked against the lookup's queries first; a
    // failed check stops the save.
    if (!kv::ConfereCodigoFocado(this, {{DBEditParMunCod, m_lookupMunicipio}}))
        return;
    try {
        // The shared save draws a new code always with check digits; a
        // representative takes them only where the company numbers its
        // partners so. Drawn here, the code stays for another attempt.
        TField *codigo = par.FieldByName(QStringLiteral("parcod"));
        // Only an insert with no positive code draws one, e.g. a new row whose code is 0 or empty.
        // An existing code is left as it is.
        if (par.State() == dsInsert && codigo->AsInteger() <= 0)
            codigo->SetAsInteger(kv::NovoCodigoParceiro());
        // Nothing stored gives the partner back as typed, a new one still
        // new, for another attempt.
        kv::TelaDigitada digitada(this, {&par, &cad.QueryRep});
        par.Post();
        // Reached only after Post returned without throwing.
        digitada.Gravada();
    } catch (const EAbort &) {
        return;
    } catch (const kv::BaseException &e) {
        Mensagem(TraduzMensagemExcecao(e.message()).texto, 4);
    }
}

void TFormRep::tbExcluirClick(TObject *)
{
    kv::DatasetsCompartilhados &cad = tformrep::cadastros();
    TQuery &rep = cad.QueryRep;
    if (!rep.Active() || rep.IsEmpty())
        return;
    // The representative's code keys both usage checks, the dependants' delete and the reopening
    // below.
    const int codigo = rep.FieldByName(QStringLiteral("repparcod"))->AsInteger();
    // Each pair is a query run with the code and the message for a hit. A hit in either table ends
    // the deletion here.
    if (kv::RecusaSeEmUso(
            {{QStringLiteral("select fcrrepparcod from fcr where fcrrepparcod = :0 limit 1"),
              QStringLiteral("Exclusão Rejeitada. Representante está sendo utilizado em Categorias do Fornecedor!")},
             {QStringLiteral("select pcrepparcod from pc where pcrepparcod = :0 limit 1"),
              QStringLiteral("Exclusão Rejeitada. Representante está sendo utilizado em Pedidos de Compra!")}},
            codigo))
        return;
    {
        // The shared dataset applies a deletion at once; here it waits, so
        // that the supplier links go in the same transaction.
        struct Adia {
            TQuery &q;
            std::function<void(TDataSet *)> anterior;
            ~Adia() { q.AfterDelete = anterior; }
        } adia{rep, rep.AfterDelete};
        rep.AfterDelete = nullptr;
        ConfirmaExclusao(&cad.DsRep, cad.QueryPar.FieldByName(QStringLiteral("pardes"))->AsString(),
                         QStringLiteral("o Representante"));
    }
    // Without a pending deletion, as when the user declines, nothing more happens.
    if (!rep.UpdatesPending())
        return;
    // ExcluiComDependentes runs the supplier-link delete with the code. The representative query
    // is then reopened on 0 after a deletion, or on the same code after a failure, and the partner
    // side follows the same code.
    const bool excluido =
        kv::ExcluiComDependentes(this, rep, {QStringLiteral("delete from fornrep where fornrep_repparcod=:0")}, codigo);
    rep.Close();
    rep.Params[0].SetAsInteger(excluido ? 0 : codigo);
    rep.Open();
    SincronizaParceiro(excluido ? 0 : codigo);
    HabilitaBotoes(&cad.DsRep, this, PodeIncluir, PodeExcluir, PodeAlterar);
}

void TFormRep::tbBuscarClick(TObject *)
{
    kv::DatasetsCompartilhados &cad = tformrep::cadastros();
    // Searches representatives by partner name, joining rep to par on the partner code.
    // HabilitaBotoes then matches the buttons to what was found.
    Pesquisa(QStringLiteral("select repparcod,pardes as Descrição,parcnpjcpf as CNPJCPF from rep join par on"
                            " repparcod=parcod where pardes like :0 order by pardes"),
             &cad.DsRep, DBEditParDes, true);
    HabilitaBotoes(&cad.DsRep, this, PodeIncluir, PodeExcluir, PodeAlterar);
}

void TFormRep::tbListagemClick(TObject *)
{
    // Lists every representative with name and phones, sorted by name.
    Listagem(&tformrep::cadastros().DsRep, QStringLiteral("Representantes"),
             QStringLiteral("select repparcod,pardes as Descrição,parcel as Celular,parfone as Residencia from rep,par"
                            " where repparcod=parcod order by pardes"));
}
