/*
 * Builds the subcategory register on the CRUD base, whose data module CriarModulo supplies. The
 * category code edit has a lookup that fills category, department and section names. Moving to
 * another record refills them with a query by subcategory code, and the lookup button is usable
 * only outside the consultation state. Search and listing reuse one base query over the four
 * joined tables.
 */
#include "registers/TFormSCat.h"

#include "core/CamposCodigo.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "core/ValidacaoCodigo.h"
#include "platform/db/TField.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/TDMSCat.h"
#include "shell/RegistroTelas.h"

TFormSCat *FormSCat = nullptr;

namespace {

// Spells out the subcategory with its category, section and department. Search appends a
// category-name filter, and listing only an order.
const char *const sqlBuscaSCat =
    "select scatcod as codigo,scatdes as descricao        ,deppdes as departamento        ,secpdes as Secao        "
    ",catdes  as Categoria from scat      join cat on scatcatcod=catcod      join secp on catsecpcod=secpcod      "
    "join depp on deppcod=secpdeppcod";

// Read-only, unbound box for a looked-up name.
TEdit *descricao(QWidget *pai, const char *nome, int x, int y, int largura)
{
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->SetBounds(x, y, largura, 22);
    e->SetReadOnly(true);
    return e;
}

} // namespace

TFormSCat::TFormSCat(QWidget *parent) : kv::FormCadastroCRUD(parent)
{
    SetName(QStringLiteral("FormSCat"));
    SetCaption(QStringLiteral("Manutenção de SubCategorias"));
    DBEdit2 = EditRotulado(QStringLiteral("scatcatcod"), 10, 10, 70, QStringLiteral("Categoria"));
    DBEdit2->SetName(QStringLiteral("DBEdit2"));
    bbCat = new TBitBtn(Painel);
    bbCat->SetName(QStringLiteral("bbCat"));
    bbCat->SetBounds(84, 28, 24, 22);
    EditCatDes = descricao(Painel, "EditCatDes", 112, 28, 300);
    SpeedButton1 = new TSpeedButton(Painel);
    SpeedButton1->SetName(QStringLiteral("SpeedButton1"));
    SpeedButton1->SetCaption(QStringLiteral("+"));
    SpeedButton1->SetBounds(416, 28, 22, 22);
    EditDepPDes = descricao(Painel, "EditDepPDes", 10, 60, 200);
    EditSecPDes = descricao(Painel, "EditSecPDes", 214, 60, 200);
    DBEdit3 = EditRotulado(QStringLiteral("scatdes"), 10, 88, 400, QStringLiteral("Descrição"));
    DBEdit3->SetName(QStringLiteral("DBEdit3"));
    (new TCompCtrl(DBEdit3))->AceitarMaiusculasSemAcento();
    FocoBusca = DBEdit3;
    // Search filters and sorts by category name, not by the subcategory description.
    Textos = {QStringLiteral("scatdes"), QStringLiteral("a Sub Categoria"),
              QString::fromUtf8(sqlBuscaSCat) + QStringLiteral(" where catdes like :0 order by catdes"),
              QStringLiteral("Sub-Categorias"), QString::fromUtf8(sqlBuscaSCat) + QStringLiteral(" order by catdes")};

    new TCriadorLookup(
        DBEdit2, {EditCatDes, EditDepPDes, EditSecPDes}, bbCat,
        TProvedorSQL([](QObject *, quint8 tipo, QString &sql) {
            if (tipo == 1)
                sql = QStringLiteral("select catdes,deppdes as Departamento,secpdes as Secao from cat join secp on "
                                     "catsecpcod = secpcod join depp on secpdeppcod = deppcod and catcod = :0");
            else if (tipo == 2)
                sql = QStringLiteral("select catcod,catdes as Descricao,deppdes as Departamento,secpdes as Secao from "
                                     "cat join secp on catsecpcod = secpcod join depp on secpdeppcod = deppcod and "
                                     "(catdes like :0) order by catdes");
        }));
    EstadoCRUD1.aoMudarDeRegistro = [this](TDataSet *d) { EstadoCRUD1aoMudarDeRegistro(d); };
    // bbCat is enabled in every state but consultation.
    EstadoCRUD1.aoMudarDeEstado = [this](TEstadoTela e) { bbCat->SetEnabled(e != tetConsulta); };
    SpeedButton1->OnClick = [this](TObject *s) { SpeedButton1Click(s); };
}

TFormSCat::~TFormSCat() = default;

// Creates the module with this form as its parent and keeps it in DMSCat as well as returning it.
kv::ModuloCadastroSimples *TFormSCat::CriarModulo()
{
    DMSCat = new TDMSCat(this);
    return DMSCat;
}

void TFormSCat::EstadoCRUD1aoMudarDeRegistro(TDataSet *Sender)
{
    // The columns come back as department, section and category, the same order as the boxes
    // listed after the key.
    PreencheControles(QStringLiteral("select deppdes,secpdes,catdes from scat      join cat on scatcod=:0 and "
                                     "scatcatcod=catcod      join secp on catsecpcod=secpcod      join depp on "
                                     "deppcod=secpdeppcod"),
                      Sender->FieldByName(QStringLiteral("scatcod"))->Value(), {EditDepPDes, EditSecPDes, EditCatDes});
}

void TFormSCat::SpeedButton1Click(TObject *)
{
    // Opens the category register by its class name.
    kv::MostraTela(QStringLiteral("TFormCat"));
}
