/*
 * Builds the register of company sections on the plain register base over the shared section
 * source, adding a department code with a lookup. Sections are keyed by department and section
 * code together. After the base FormCreate runs, the form records itself with its permission flags
 * in the shared datasets. The destructor clears that record only while it still names this form.
 * Saves check a department code still being typed, and deletes are refused for a section used by
 * employees.
 */
#include "registers/TFormSecE.h"

#include "core/CamposCodigo.h"
#include "core/Mensagem.h"
#include "core/RotinasGravacao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/ValidacaoCodigo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "shell/DatasetsCompartilhados.h"

#include <QVariantList>

TFormSecE *FormSecE = nullptr;

namespace tformsece {

// Kind-1 query of the department lookup, fetching the name for one code.
const QString kDepartamentoPorCodigo = QStringLiteral("select depedes from depe where depecod = :0");

// Throws when the shared datasets are missing, so the form is never built without its source.
TDataSource *fonte()
{
    if (!kv::CadastrosComp)
        throw Exception(QStringLiteral("Os cadastros compartilhados não foram criados."));
    return &kv::CadastrosComp->DsSecE;
}

kv::MembroCadastroPlano membro()
{
    kv::MembroCadastroPlano m;
    m.caption = QStringLiteral("Manutenção de Seções de Empresas");
    m.ajuda = 26;
    m.campoDescricao = QStringLiteral("secedes");
    m.palavraConfirmacao = QStringLiteral("a Seção da Empresa");
    // Search returns department, section and description, so both key columns come with each hit.
    m.sqlBusca = QStringLiteral("select secedepecod,sececod,secedes from sece where secedes like :0 order by secedes");
    m.tituloListagem = QStringLiteral("Seções da Empresa");
    m.sqlListagem = QStringLiteral("select sececod,secedes from sece order by secedes");
    return m;
}

} // namespace tformsece

TFormSecE::TFormSecE(QWidget *parent) : kv::FormCadastroPlano(parent, tformsece::fonte(), tformsece::membro())
{
    SetName(QStringLiteral("FormSecE"));
    PanelTitulo = new TPanel(this, QStringLiteral("Seções de Empresas"));
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetBounds(220, 48, 300, 22);
    DBEdit1->SetMaxLength(40);
    resize(540, 200);

    auto *rotulo = new TLabel(this, QStringLiteral("Dep."));
    rotulo->SetBounds(8, 128, 80, 16);
    DBEdit2 = kv::EditDoCampo(this, Fonte(), "DBEdit2", "secedepecod", 8, 146, 60);
    // Department codes take at most four characters.
    DBEdit2->SetMaxLength(4);
    bbDepE = new TBitBtn(this);
    bbDepE->SetName(QStringLiteral("bbDepE"));
    bbDepE->SetHint(QStringLiteral("Listagem de Departamentos"));
    bbDepE->SetBounds(72, 146, 24, 22);
    bbDepE->SetEnabled(false);
    EditDepEDes = new TEdit(this);
    EditDepEDes->SetName(QStringLiteral("EditDepEDes"));
    EditDepEDes->SetBounds(100, 146, 260, 22);
    EditDepEDes->SetReadOnly(true);

    // Kept as a member because tbGravarClick checks the typed department with the same queries.
    m_departamento = ProvedorSQL(
        tformsece::kDepartamentoPorCodigo,
        QStringLiteral("select depecod,depedes from depe where depedes like :0 order by depedes"));
    new TCriadorLookup(DBEdit2, {EditDepEDes}, bbDepE, m_departamento);

    OnCreate = [this](TObject *s) { FormCreate(s); };
    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
}

TFormSecE::~TFormSecE()
{
    if (kv::CadastrosComp && kv::CadastrosComp->FormSecE.form == this)
        kv::CadastrosComp->FormSecE = {};
}

void TFormSecE::FormCreate(TObject *Sender)
{
    kv::FormCadastroPlano::FormCreate(Sender);
    kv::CadastrosComp->FormSecE = {this, PodeIncluir, PodeExcluir, PodeAlterar};
}

void TFormSecE::tbNovoClick(TObject *Sender)
{
    EditDepEDes->Clear();
    kv::FormCadastroPlano::tbNovoClick(Sender);
    // Runs after the base insert, so the new row starts without a department code.
    LimpaCodigo(Fonte()->DataSet()->FieldByName(QStringLiteral("secedepecod")));
}

void TFormSecE::tbGravarClick(TObject *Sender)
{
    // A department typed and not left yet is checked before the post.
    if (kv::ConfereCodigoFocado(this, {{DBEdit2, m_departamento}}))
        kv::ComAviso([&] { kv::FormCadastroPlano::tbGravarClick(Sender); });
}

void TFormSecE::tbExcluirClick(TObject *)
{
    TDataSet *ds = Fonte()->DataSet();
    if (!ds->Active() || ds->IsEmpty())
        return;
    // The key is department plus section, bound to :0 and :1 in that order.
    const QVariantList chave{ds->FieldByName(QStringLiteral("secedepecod"))->Value(),
                             ds->FieldByName(QStringLiteral("sececod"))->Value()};
    if (ExisteRegistro(QStringLiteral("select funsececod from fun where funsecedepecod= :0 and funsececod= :1 limit 1"),
                       chave)) {
        Mensagem(QStringLiteral("Exclusão Rejeitada. Seção da Empresa está sendo utilizada em Funcionários!"), 8);
        return;
    }
    ConfirmaExclusao(Fonte(), DescricaoExcluida(), Membro().palavraConfirmacao);
}
