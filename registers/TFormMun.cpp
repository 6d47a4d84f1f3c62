/*
 * Builds the municipality register on the shared CRUD form: the description, a state sigla with
 * its lookup and read-only description, and an IBGE code of up to ten digits. Two hooks on
 * EstadoCRUD1 enable the state list button only outside browse and refill the state description
 * from uf whenever the current row changes. CriarModulo supplies the municipality data module.
 */
#include "registers/TFormMun.h"

#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "core/TCriadorSQL.h"
#include "core/ValidacaoCodigo.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/TDMMun.h"

TFormMun *FormMun = nullptr;

TFormMun::TFormMun(QWidget *parent) : kv::FormCadastroCRUD(parent)
{
    SetName(QStringLiteral("FormMun"));
    SetCaption(QStringLiteral("Manutenção de Municípios"));
    DBEditDes = EditRotulado(QStringLiteral("mundes"), 10, 10, 300, QStringLiteral("Descrição"));
    DBEditDes->SetName(QStringLiteral("DBEditDes"));
    (new TCompCtrl(DBEditDes))->AceitarMaiusculasSemAcento();
    DBEditUF = EditRotulado(QStringLiteral("munufsigla"), 10, 56, 40, QStringLiteral("UF"));
    DBEditUF->SetName(QStringLiteral("DBEditUF"));
    bbUF = BotaoLista("bbUF", "Listagem de UFs", 54, 74);
    EditUFDes = EditDescricao("EditUFDes", 82, 74, 228);
    // A state is named by its letters.
    (new TCriadorLookup(DBEditUF, {EditUFDes}, bbUF,
                        TCriadorSQL(QStringLiteral("uf"), QStringLiteral("ufsigla"), QStringLiteral("ufdes")).Provedor()))
        ->SoDigitos = false;
    DBEditCodIBGE = EditRotulado(QStringLiteral("muncodibge"), 320, 56, 100, QStringLiteral("Cod IBGE"));
    DBEditCodIBGE->SetName(QStringLiteral("DBEditCodIBGE"));
    DBEditCodIBGE->SetMaxLength(10);
    (new TCompCtrl(DBEditCodIBGE))->AceitarDigitos();

    FocoBusca = DBEditDes;
    Textos = {QStringLiteral("mundes"), QStringLiteral("o Município"),
              QStringLiteral("select muncod,mundes,munufsigla,muncodibge from mun where mundes like :0 order by mundes"),
              QStringLiteral("Municípios"), QStringLiteral("select muncod,mundes,munufsigla from mun order by mundes")};
    // tetConsulta is the browse state; every other state enables the state list.
    EstadoCRUD1.aoMudarDeEstado = [this](TEstadoTela e) { bbUF->SetEnabled(e != tetConsulta); };
    // The state description is not a field of mun; it is looked up again in uf, by the row's
    // munufsigla, each time the register moves to another row.
    EstadoCRUD1.aoMudarDeRegistro = [this](TDataSet *d) {
        PreencherPorSQL(QStringLiteral("select ufdes from uf where ufsigla = :0"),
                        d->FieldByName(QStringLiteral("munufsigla"))->AsString(), {EditUFDes});
    };
}

TFormMun::~TFormMun() = default;

kv::ModuloCadastroSimples *TFormMun::CriarModulo()
{
    DMMun = new TDMMun(this);
    return DMMun;
}
