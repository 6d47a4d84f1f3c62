/*
 * Makes every register screen reachable by name: RegistraTelasCadastros pairs each screen's class
 * name string with TelaDe of its form object through RegistraTela. The string is the key the
 * screen is later asked for by, so it repeats the class name exactly, prefix included: "TFormApp"
 * for FormApp, "TFrmCentro_Custo" for FrmCentro_Custo. Each name is registered once here, so a
 * screen added to this folder reaches the shell only through one more line like these. The file
 * keeps no state of its own.
 */
#include "registers/RegistroCadastros.h"

#include "registers/TFormAdmCarteira.h"
#include "registers/TFormAdmProduto.h"
#include "registers/TFormAdmRCA.h"
#include "registers/TFormAgrup.h"
#include "registers/TFormApp.h"
#include "registers/TFormArea_Venda.h"
#include "registers/TFormBan.h"
#include "registers/TFormCBO.h"
#include "registers/TFormCEST.h"
#include "registers/TFormCFOP.h"
#include "registers/TFormCalendarioFeriado.h"
#include "registers/TFormCat.h"
#include "registers/TFormCli.h"
#include "registers/TFormCliente_Grupo.h"
#include "registers/TFormDepE.h"
#include "registers/TFormDepP.h"
#include "registers/TFormDistr.h"
#include "registers/TFormEmp.h"
#include "registers/TFormFam.h"
#include "registers/TFormForn.h"
#include "registers/TFormFun.h"
#include "registers/TFormFunc.h"
#include "registers/TFormGCE.h"
#include "registers/TFormLoc.h"
#include "registers/TFormLote.h"
#include "registers/TFormMarcas.h"
#include "registers/TFormMot.h"
#include "registers/TFormMun.h"
#include "registers/TFormNCM.h"
#include "registers/TFormPCred.h"
#include "registers/TFormPais.h"
#include "registers/TFormPlpg.h"
#include "registers/TFormPrac.h"
#include "registers/TFormPro.h"
#include "registers/TFormProServ.h"
#include "registers/TFormProduto.h"
#include "registers/TFormProdutoFPE.h"
#include "registers/TFormProdutoUVE.h"
#include "registers/TFormProm.h"
#include "registers/TFormRA.h"
#include "registers/TFormRCA.h"
#include "registers/TFormRCAMv.h"
#include "registers/TFormRCAPro.h"
#include "registers/TFormReg.h"
#include "registers/TFormRegTrib.h"
#include "registers/TFormRep.h"
#include "registers/TFormRota.h"
#include "registers/TFormSCat.h"
#include "registers/TFormSecE.h"
#include "registers/TFormSecP.h"
#include "registers/TFormSup.h"
#include "registers/TFormTDVNF.h"
#include "registers/TFormTDvCh.h"
#include "registers/TFormTipoForn.h"
#include "registers/TFormTmex.h"
#include "registers/TFormUF.h"
#include "registers/TFormUnidade.h"
#include "registers/TFormVInscr.h"
#include "registers/TFormZona.h"
#include "registers/TFrmCentro_Custo.h"
#include "registers/TFrmVendasRCA.h"
#include "shell/RegistroTelas.h"

namespace kv {

// Each call stands alone, so the order of the lines does not matter to the registration. The blank
// lines only group related screens. A name given twice would meet RegistraTela twice.
void RegistraTelasCadastros()
{
    // The first group is the product classification and fiscal code registers. A name added here
    // must match its class name letter for letter, or the screen is registered under a name
    // nothing asks for.
    RegistraTela(QStringLiteral("TFormApp"), TelaDe(FormApp));
    RegistraTela(QStringLiteral("TFormDepP"), TelaDe(FormDepP));
    RegistraTela(QStringLiteral("TFormSecP"), TelaDe(FormSecP));
    RegistraTela(QStringLiteral("TFormCat"), TelaDe(FormCat));
    RegistraTela(QStringLiteral("TFormSCat"), TelaDe(FormSCat));
    RegistraTela(QStringLiteral("TFormMarcas"), TelaDe(FormMarcas));
    RegistraTela(QStringLiteral("TFormAgrup"), TelaDe(FormAgrup));
    RegistraTela(QStringLiteral("TFormFam"), TelaDe(FormFam));
    RegistraTela(QStringLiteral("TFormUnidade"), TelaDe(FormUnidade));
    RegistraTela(QStringLiteral("TFormLote"), TelaDe(FormLote));
    RegistraTela(QStringLiteral("TFormCli"), TelaDe(FormCli));
    RegistraTela(QStringLiteral("TFormProServ"), TelaDe(FormProServ));
    RegistraTela(QStringLiteral("TFormForn"), TelaDe(FormForn));
    RegistraTela(QStringLiteral("TFormRota"), TelaDe(FormRota));
    RegistraTela(QStringLiteral("TFormPrac"), TelaDe(FormPrac));
    RegistraTela(QStringLiteral("TFormBan"), TelaDe(FormBan));
    RegistraTela(QStringLiteral("TFormPCred"), TelaDe(FormPCred));
    RegistraTela(QStringLiteral("TFormRA"), TelaDe(FormRA));
    RegistraTela(QStringLiteral("TFormReg"), TelaDe(FormReg));
    RegistraTela(QStringLiteral("TFormArea_Venda"), TelaDe(FormArea_Venda));
    RegistraTela(QStringLiteral("TFormTDVNF"), TelaDe(FormTDVNF));
    RegistraTela(QStringLiteral("TFormTDvCh"), TelaDe(FormTDvCh));
    RegistraTela(QStringLiteral("TFormTmex"), TelaDe(FormTmex));
    RegistraTela(QStringLiteral("TFormProdutoUVE"), TelaDe(FormProdutoUVE));
    RegistraTela(QStringLiteral("TFormProdutoFPE"), TelaDe(FormProdutoFPE));
    RegistraTela(QStringLiteral("TFormCFOP"), TelaDe(FormCFOP));
    RegistraTela(QStringLiteral("TFormNCM"), TelaDe(FormNCM));
    RegistraTela(QStringLiteral("TFormRegTrib"), TelaDe(FormRegTrib));
    RegistraTela(QStringLiteral("TFormCEST"), TelaDe(FormCEST));

    // The three product registers, kept together.
    RegistraTela(QStringLiteral("TFormProduto"), TelaDe(FormProduto));
    RegistraTela(QStringLiteral("TFormPro"), TelaDe(FormPro));
    RegistraTela(QStringLiteral("TFormAdmProduto"), TelaDe(FormAdmProduto));

    // Geography and partner registers.
    RegistraTela(QStringLiteral("TFormPais"), TelaDe(FormPais));
    RegistraTela(QStringLiteral("TFormZona"), TelaDe(FormZona));
    RegistraTela(QStringLiteral("TFormCliente_Grupo"), TelaDe(FormCliente_Grupo));
    RegistraTela(QStringLiteral("TFormMun"), TelaDe(FormMun));
    RegistraTela(QStringLiteral("TFormUF"), TelaDe(FormUF));
    RegistraTela(QStringLiteral("TFormPlpg"), TelaDe(FormPlpg));
    RegistraTela(QStringLiteral("TFormLoc"), TelaDe(FormLoc));
    RegistraTela(QStringLiteral("TFormRep"), TelaDe(FormRep));
    RegistraTela(QStringLiteral("TFormTipoForn"), TelaDe(FormTipoForn));
    RegistraTela(QStringLiteral("TFormDistr"), TelaDe(FormDistr));

    // Screens whose names carry RCA, including FrmVendasRCA, which uses the "TFrm" prefix rather
    // than "TForm".
    RegistraTela(QStringLiteral("TFormRCA"), TelaDe(FormRCA));
    RegistraTela(QStringLiteral("TFormAdmRCA"), TelaDe(FormAdmRCA));
    RegistraTela(QStringLiteral("TFrmVendasRCA"), TelaDe(FrmVendasRCA));
    RegistraTela(QStringLiteral("TFormRCAMv"), TelaDe(FormRCAMv));
    RegistraTela(QStringLiteral("TFormRCAPro"), TelaDe(FormRCAPro));

    // Companies and staff.
    RegistraTela(QStringLiteral("TFormEmp"), TelaDe(FormEmp));
    // The rest of the company and staff group follows the line above it. FrmCentro_Custo and
    // FormCalendarioFeriado are registered here with it.
    RegistraTela(QStringLiteral("TFormFun"), TelaDe(FormFun));
    RegistraTela(QStringLiteral("TFormMot"), TelaDe(FormMot));
    RegistraTela(QStringLiteral("TFormSup"), TelaDe(FormSup));
    RegistraTela(QStringLiteral("TFormProm"), TelaDe(FormProm));
    RegistraTela(QStringLiteral("TFormDepE"), TelaDe(FormDepE));
    RegistraTela(QStringLiteral("TFormSecE"), TelaDe(FormSecE));
    RegistraTela(QStringLiteral("TFormFunc"), TelaDe(FormFunc));
    RegistraTela(QStringLiteral("TFormCBO"), TelaDe(FormCBO));
    RegistraTela(QStringLiteral("TFormGCE"), TelaDe(FormGCE));
    RegistraTela(QStringLiteral("TFrmCentro_Custo"), TelaDe(FrmCentro_Custo));
    RegistraTela(QStringLiteral("TFormCalendarioFeriado"), TelaDe(FormCalendarioFeriado));
    RegistraTela(QStringLiteral("TFormVInscr"), TelaDe(FormVInscr));

    // Registered last, on its own.
    RegistraTela(QStringLiteral("TFormAdmCarteira"), TelaDe(FormAdmCarteira));
}

} // namespace kv
