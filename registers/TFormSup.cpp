/*
 * Supervisor form built on the partner-role register: membro describes the role's dataset, key,
 * search and listing queries and the usages that block deletion, and the base form drives them.
 * The constructor adds the nickname and web page editors. MostrouRegistro fills the municipality,
 * state and category names for the shown row. AntesDeGravar copies the name into the nickname
 * after the base's own preparation.
 */
#include "registers/TFormSup.h"

#include "core/RotinasDesktop.h"
#include "core/ValidacaoCodigo.h"
#include "platform/db/TField.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/TDMVen.h"

TFormSup *FormSup = nullptr;

namespace tformsup {

kv::MembroCadastroPapel membro()
{
    kv::MembroCadastroPapel m;
    m.cadastro = kv::CadastroParceiro::Supervisor;
    m.nome = "FormSup";
    m.caption = QStringLiteral("Manutenção de Supervisores");
    m.cabecalho = QStringLiteral("SUPERVISORES [v26.08.06.4]");
    m.papel = &ModuloVendas().DSSup;
    m.chave = "sup_parcod";
    m.categoria = "supcrcod";
    // Deleted orders and invoices do not hold a supervisor back; a
    // representative does.
    m.usos = {{QStringLiteral("select rcasupparcod from rca where rcasupparcod = :0 limit 1"),
               QStringLiteral("Exclusão Rejeitada. Supervisor está sendo usado em R.C.A.!")},
              {QStringLiteral("select nfsupparcod from nf where nfsupparcod = :0 and nfsta<> 'EX' limit 1"),
               QStringLiteral("Exclusão Rejeitada. Supervisor está sendo usado em Notas Fiscais!")},
              {QStringLiteral("select pvsupparcod from pv where pvsupparcod = :0 and pvsta <> 'EX' limit 1"),
               QStringLiteral("Exclusão Rejeitada. Supervisor está sendo usado em Pedido de Venda!")}};
    m.entidade = QStringLiteral("o Representante Comercial de Venda");
    // The search matches parameter :0 against the partner name with like and returns code, name
    // and CPF, ordered by name.
    m.sqlBusca = QStringLiteral("select supparcod,pardes as Descrição,parcnpjcpf as CPF from supervisor join par on "
                                "supparcod = parcod and (pardes like :0) order by pardes");
    m.tituloListagem = QStringLiteral("Supervisores ");
    // The listing keeps only partners whose parsit is 'A' and shows code, name and three phone
    // numbers.
    m.sqlListagem = QStringLiteral("select supparcod as Codigo,pardes as Descrição,parcel as Celular,parfone as "
                                   "Residencia,parfax as Fax from supervisor join par on parsit='A' and "
                                   "supparcod=parcod order by pardes");
    m.sqlBuscaMunicipio =
        QStringLiteral("select muncod,mundes,munufsigla from mun where mundes like :0 order by mundes");
    // The RG column is the only required field added here.
    m.obrigatorios = {{QStringLiteral("parrg"), QStringLiteral("parrg")}};
    return m;
}

} // namespace tformsup

TFormSup::TFormSup(QWidget *parent) : kv::FormCadastroPapel(parent, tformsup::membro())
{
    DBEditApelido = EditParceiro("DBEditApelido", "parfan", QStringLiteral("Apelido"), 394, 244, 300, 80);
    DBEditParWWW = EditParceiro("DBEditParWWW", "parwww", QStringLiteral("Página"), 314, 204, 300, 50);
    DBEditParWWW->SetCharCase(ecLowerCase);
    // Double-clicking the page field opens its text as a URL; lower case is forced as it is typed.
    DBEditParWWW->OnDblClick = [this](TObject *) { AbreURL(DBEditParWWW->Text(), QStringLiteral("H")); };
}

TFormSup::~TFormSup() = default;

void TFormSup::MostrouRegistro()
{
    const TDataSet *papel = Papel()->DataSet();
    // One row gives all three names through subqueries, so a missing municipality or category
    // leaves its editor empty instead of dropping the row. An empty role dataset queries key 0.
    PreencheControles(QStringLiteral("select (select mundes from mun where muncod = parmuncod), (select munufsigla "
                                     "from mun where muncod = parmuncod), (select crdes from cr where crcod = "
                                     "supcrcod) from supervisor join par on parcod = supparcod where supparcod = :0"),
                      papel->IsEmpty() ? QVariant(0) : papel->FieldByName(QStringLiteral("sup_parcod"))->Value(),
                      {EditMunDes, EditMunUf, EditCRDes});
}

void TFormSup::AntesDeGravar()
{
    kv::FormCadastroPapel::AntesDeGravar();
    // The nickname always ends up equal to the name.
    TDataSet *par = Parceiro();
    par->FieldByName(QStringLiteral("parfan"))->SetValue(par->FieldByName(QStringLiteral("pardes"))->Value());
}
