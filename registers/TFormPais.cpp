/*
 * Builds the country register on the shared CRUD form inside a single tab: description, IBGE code,
 * population, currency and a continent chosen by lookup. CriarModulo creates the country data
 * module, whose QPais the delete check reads. The row-change hook refills the continent
 * description, and the state hook enables the continent list outside browse. A delete stops before
 * the base delete whenever a partner names the country.
 */
#include "registers/TFormPais.h"

#include "core/Mensagem.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "core/TCriadorSQL.h"
#include "core/ValidacaoCodigo.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/TDMPais.h"

TFormPais *FormPais = nullptr;

TFormPais::TFormPais(QWidget *parent) : kv::FormCadastroCRUD(parent)
{
    SetName(QStringLiteral("FormPais"));
    SetCaption(QStringLiteral("Manutenção de Países"));
    PageControl1 = CriaPaginas("tsPaises", QStringLiteral("Países"), tsPaises);
    DBEditDes = EditRotulado(QStringLiteral("paisdes"), 10, 10, 300, QStringLiteral("Descrição"));
    DBEditDes->SetName(QStringLiteral("DBEditDes"));
    (new TCompCtrl(DBEditDes))->AceitarMaiusculasSemAcento();
    // The IBGE code takes up to five digits and the population up to eleven, and both accept
    // digits only.
    DBEditCodIBGE = EditRotulado(QStringLiteral("paiscodibge"), 320, 10, 80, QStringLiteral("Cob IBGE"));
    DBEditCodIBGE->SetName(QStringLiteral("DBEditCodIBGE"));
    DBEditCodIBGE->SetMaxLength(5);
    (new TCompCtrl(DBEditCodIBGE))->AceitarDigitos();
    DBEditPop = EditRotulado(QStringLiteral("paispop"), 10, 56, 120, QStringLiteral("População"));
    DBEditPop->SetName(QStringLiteral("DBEditPop"));
    DBEditPop->SetMaxLength(11);
    (new TCompCtrl(DBEditPop))->AceitarDigitos();
    DBEditMoe = EditRotulado(QStringLiteral("paismoe"), 140, 56, 170, QStringLiteral("Moeda"));
    DBEditMoe->SetName(QStringLiteral("DBEditMoe"));
    (new TCompCtrl(DBEditMoe))->AceitarMaiusculasSemAcento();
    DBEditCont = EditRotulado(QStringLiteral("paiscontcod"), 10, 102, 70, QStringLiteral("Continente"));
    DBEditCont->SetName(QStringLiteral("DBEditCont"));
    bbCont = BotaoLista("bbCont", "Listagem de Continentes", 84, 120);
    EditContDes = EditDescricao("EditContDes", 112, 120, 300);
    new TCriadorLookup(DBEditCont, {EditContDes}, bbCont,
                       TCriadorSQL(QStringLiteral("cont"), QStringLiteral("contcod"), QStringLiteral("contdes"))
                           .Provedor());

    FocoBusca = DBEditDes;
    Textos = {QStringLiteral("paisdes"), QStringLiteral("o País"),
              QStringLiteral("select paiscod,paisdes from pais where paisdes like :0 order by paisdes"),
              QStringLiteral("Países"), QStringLiteral("select paiscod,paisdes from pais order by paisdes")};
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    EstadoCRUD1.aoMudarDeRegistro = [this](TDataSet *d) { EstadoCRUD1aoMudarDeRegistro(d); };
    EstadoCRUD1.aoMudarDeEstado = [this](TEstadoTela e) { bbCont->SetEnabled(e != tetConsulta); };
}

TFormPais::~TFormPais() = default;

kv::ModuloCadastroSimples *TFormPais::CriarModulo()
{
    DMPais = new TDMPais(this);
    return DMPais;
}

void TFormPais::tbExcluirClick(TObject *Sender)
{
    // Reads paiscod from DMPais, which must already exist; CriarModulo creates it.
    if (ExisteRegistro(QStringLiteral("select parpaiscod from par where parpaiscod = :0"),
                       DMPais->QPais.FieldByName(QStringLiteral("paiscod"))->Value())) {
        Mensagem(QStringLiteral("Não é possivel excluir um País que esta sendo usado em um PARCEIRO."), 4);
        return;
    }
    kv::FormCadastroCRUD::tbExcluirClick(Sender);
}

void TFormPais::EstadoCRUD1aoMudarDeRegistro(TDataSet *Sender)
{
    // The continent is found by joining on the country's key, so the description shows the
    // continent stored for the saved row, not a code typed but not yet saved.
    PreencherPorSQL(QStringLiteral("Select contdes from cont      join pais on contcod = paiscontcod where paiscod=:0"),
                    Sender->FieldByName(QStringLiteral("paiscod"))->Value(), {EditContDes});
}
