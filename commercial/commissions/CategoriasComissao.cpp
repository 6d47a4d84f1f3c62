/*
 * Two registers on the generic plan form, each described by a MembroCadastroPlano built below and
 * bound to a dataset of the sales data module. The constructors add a title panel, a sigla edit
 * and, for representatives, a discount edit at fixed positions. The product form replaces the
 * delete button's handler so its usage queries get the company as a second parameter; TFormCR sets
 * no delete handler of its own. Both destructors clear their global pointer only while it still
 * points at them.
 */
#include "commercial/commissions/CategoriasComissao.h"

#include "core/Sessao.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "registers/TDMVen.h"

#include <QVariantList>

TFormCE *FormCE = nullptr;
TFormCR *FormCR = nullptr;

namespace {

// Shared by both members as the refusal for their crce lookup.
const QString kRecusaComissoes =
    QStringLiteral("Exclusão Rejeitada. Esta categoria está sendo utilizada no cadastro de Comissões!");

kv::MembroCadastroPlano membroCE()
{
    kv::MembroCadastroPlano m;
    m.caption = QStringLiteral("Manutenção de Categorias de Comissões dos Produtos");
    m.ajuda = 38;
    m.campoDescricao = QStringLiteral("cedes");
    // Both queries take the category code as :0 and the company as :1. Each asks for at most one
    // row.
    m.usos = {{QStringLiteral("select estprocod from est where estcecod=:0 and estempparcod=:1 limit 1"),
               QStringLiteral("Exclusão Rejeitada. Esta categoria está sendo utilizada no cadastro de Produtos!")},
              {QStringLiteral("select crcececod from crce where crcececod=:0 and crceempparcod=:1 limit 1"),
               kRecusaComissoes}};
    m.palavraConfirmacao = QStringLiteral("a Categoria");
    // The search also returns cesigla; the listing gives only code and description.
    m.sqlBusca = QStringLiteral("select cecod, cedes, cesigla from ce where cedes like :0 order by cedes");
    m.tituloListagem = QStringLiteral("Categorias de Estoque");
    m.sqlListagem = QStringLiteral("select cecod,cedes from ce order by cedes");
    return m;
}

kv::MembroCadastroPlano membroCR()
{
    kv::MembroCadastroPlano m;
    m.caption = QStringLiteral("Manutenção de Categorias de R.C.A");
    m.ajuda = 38;
    m.campoDescricao = QStringLiteral("crdes");
    // Drivers, promoters and supervisors name a category too, but only a
    // representative's is read by order entry.
    m.usos = {{QStringLiteral("select rcaparcod from rca where rcacrcod= :0 limit 1"),
               QStringLiteral("Exclusão Rejeitada. Esta categoria está sendo utilizada no cadastro de R.C.A.!")},
              {QStringLiteral("select crcecrcod from crce where crcecrcod= :0 limit 1"), kRecusaComissoes}};
    m.palavraConfirmacao = QStringLiteral("a Categoria");
    m.sqlBusca = QStringLiteral("select crcod, crdes from cr where crdes like :0 order by crdes");
    m.tituloListagem = QStringLiteral("Categorias de R.C.A.");
    m.sqlListagem = QStringLiteral("select crcod,crdes from cr order by crdes");
    return m;
}

// The title panel under the toolbar; the fields the register laid out move
// down to make room for it.
void titulo(kv::FormCadastroPlano *form, const QString &texto)
{
    // The list is taken before the panel is created, so the panel itself is never shifted.
    // Controls with an alignment other than alNone are left to it.
    const QList<QWidget *> campos = form->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    kv::PainelTituloEm(form, texto);
    for (QWidget *w : campos) {
        auto *controle = dynamic_cast<TControl *>(w);
        if (controle && controle->Align() == alNone)
            w->move(w->x(), w->y() + 30);
    }
}

} // namespace

// titulo runs before the sigla label and edit are made. Those are created at y 110 and 128 and are
// not moved down.
TFormCE::TFormCE(QWidget *parent) : kv::FormCadastroPlano(parent, &ModuloVendas().DsCE, membroCE())
{
    SetName(QStringLiteral("FormCE"));
    titulo(this, QStringLiteral("Categorias de Comissões de Produto"));
    kv::RotuloEm(this, "Sigla", 320, 110);
    DBEditSigla = kv::EditDoCampo(this, Fonte(), "DBEditSigla", "cesigla", 320, 128, 40);
    // The handler is replaced here so the company can be bound; TFormCR keeps whatever its base
    // gives the button.
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    resize(400, 180);
}

TFormCE::~TFormCE()
{
    if (FormCE == this)
        FormCE = nullptr;
}

void TFormCE::tbExcluirClick(TObject *)
{
    // The values bind cecod to :0 and the session company to :1, in the order both usage queries
    // expect.
    kv::ExcluiSeLivre(Fonte(), Membro().usos,
                      QVariantList{Fonte()->DataSet()->FieldByName(QStringLiteral("cecod"))->Value(), CodigoEmpresa},
                      DescricaoExcluida(), Membro().palavraConfirmacao);
}

TFormCR::TFormCR(QWidget *parent) : kv::FormCadastroPlano(parent, &ModuloVendas().DsCR, membroCR())
{
    SetName(QStringLiteral("FormCR"));
    titulo(this, QStringLiteral("CATEGORIAS DE RCA"));
    kv::RotuloEm(this, "Sigla", 320, 110);
    DBEditSigla = kv::EditDoCampo(this, Fonte(), "DBEditSigla", "crsigla", 320, 128, 40);
    kv::RotuloEm(this, "Desconto", 370, 110);
    // The discount edit on crdesc spans x 370 to 440, which is why this form is resized wider to
    // 460.
    DBEditDesconto = kv::EditDoCampo(this, Fonte(), "DBEditDesconto", "crdesc", 370, 128, 70);
    resize(460, 180);
}

TFormCR::~TFormCR()
{
    if (FormCR == this)
        FormCR = nullptr;
}
