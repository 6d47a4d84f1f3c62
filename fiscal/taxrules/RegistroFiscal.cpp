/*
 * Registers the fiscal screens with the shell's screen registry. Each one goes under its class
 * name, written as text, and is paired through TelaDe with the global pointer that holds its one
 * instance. Besides the tax-rule registers and rule screens, the list covers the fiscal
 * confrontation, the fiscal file screens and the fiscal books and reports.
 */
#include "fiscal/taxrules/RegistroFiscal.h"

#include "fiscal/books/TFormLFListaCFOP.h"
#include "fiscal/books/TFormLFPISCOFINS.h"
#include "fiscal/books/TFormLFRegInvCredito.h"
#include "fiscal/books/TFormLFRegItem.h"
#include "fiscal/books/TFormRelFiscalIcmsRegSaida.h"
#include "fiscal/books/TFormRelatorioFiscal.h"
#include "fiscal/confrontation/TFrmConfrontoFiscal.h"
#include "fiscal/files/importpc/TFormImportPC.h"
#include "fiscal/files/lfe/TFormLivro_Eletronico.h"
#include "fiscal/files/prosoft/TFormProSoft.h"
#include "fiscal/files/roi/TFormROI.h"
#include "fiscal/files/sintegra/TFormSintegra.h"
#include "fiscal/files/zezuri/TFormAmbienteZezuri.h"
#include "fiscal/taxrules/TFormBenef.h"
#include "fiscal/taxrules/TFormBenf.h"
#include "fiscal/taxrules/TFormCadCst.h"
#include "fiscal/taxrules/TFormEstGT.h"
#include "fiscal/taxrules/TFormGT.h"
#include "fiscal/taxrules/TFormGtEntr.h"
#include "fiscal/taxrules/TFormTrib.h"
#include "fiscal/taxrules/TFormTribBenef.h"
#include "fiscal/taxrules/TFormTribEmpTransf.h"
#include "fiscal/taxrules/TFormTribEntrada.h"
#include "fiscal/taxrules/TFormTribPro.h"
#include "shell/RegistroTelas.h"

namespace kv {

void RegistraTelasFiscais()
{
    // These are the tax-rule registers and rule screens. Each key is plain text, so renaming a
    // class leaves its entry under the old name until this line is changed as well.
    RegistraTela(QStringLiteral("TFormBenef"), TelaDe(FormBenef));
    RegistraTela(QStringLiteral("TFormBenf"), TelaDe(FormBenf));
    RegistraTela(QStringLiteral("TFormCadCst"), TelaDe(FormCadCst));
    RegistraTela(QStringLiteral("TFormEstGT"), TelaDe(FormEstGT));
    RegistraTela(QStringLiteral("TFormGT"), TelaDe(FormGT));
    RegistraTela(QStringLiteral("TFormGtEntr"), TelaDe(FormGtEntr));
    RegistraTela(QStringLiteral("TFormTrib"), TelaDe(FormTrib));
    RegistraTela(QStringLiteral("TFormTribBenef"), TelaDe(FormTribBenef));
    RegistraTela(QStringLiteral("TFormTribEmpTransf"), TelaDe(FormTribEmpTransf));
    RegistraTela(QStringLiteral("TFormTribEntrada"), TelaDe(FormTribEntrada));
    RegistraTela(QStringLiteral("TFormTribPro"), TelaDe(FormTribPro));
    // The confrontation of fiscal records comes first, followed by the screens of the fiscal
    // files.
    RegistraTela(QStringLiteral("TFrmConfrontoFiscal"), TelaDe(FrmConfrontoFiscal));
    RegistraTela(QStringLiteral("TFormSintegra"), TelaDe(FormSintegra));
    RegistraTela(QStringLiteral("TFormROI"), TelaDe(FormROI));
    RegistraTela(QStringLiteral("TFormLivro_Eletronico"), TelaDe(FormLivro_Eletronico));
    RegistraTela(QStringLiteral("TFormAmbienteZezuri"), TelaDe(FormAmbienteZezuri));
    // These are the fiscal books and reports, from the CFOP list through the PIS/COFINS book.
    RegistraTela(QStringLiteral("TFormLFListaCFOP"), TelaDe(FormLFListaCFOP));
    RegistraTela(QStringLiteral("TFormLFRegItem"), TelaDe(FormLFRegItem));
    RegistraTela(QStringLiteral("TFormLFREA"), TelaDe(FormLFREA));
    RegistraTela(QStringLiteral("TFormLFRegInvCredito"), TelaDe(FormLFRegInvCredito));
    RegistraTela(QStringLiteral("TFormListaValorRessarc"), TelaDe(FormListaValorRessarc));
    RegistraTela(QStringLiteral("TFormLFApICMS"), TelaDe(FormLFApICMS));
    RegistraTela(QStringLiteral("TFrmLFApVenCPF"), TelaDe(FrmLFApVenCPF));
    RegistraTela(QStringLiteral("TFormLFCredOut"), TelaDe(FormLFCredOut));
    RegistraTela(QStringLiteral("TFormLFRegEnt"), TelaDe(FormLFRegEnt));
    RegistraTela(QStringLiteral("TFormLFRegInv"), TelaDe(FormLFRegInv));
    RegistraTela(QStringLiteral("TFormLFRegSaiCPF"), TelaDe(FormLFRegSaiCPF));
    RegistraTela(QStringLiteral("TFormRelFiscalIcmsRegSaida"), TelaDe(FormRelFiscalIcmsRegSaida));
    RegistraTela(QStringLiteral("TFormLFPISCOFINS"), TelaDe(FormLFPISCOFINS));
    // Two more fiscal file screens are registered last.
    RegistraTela(QStringLiteral("TFormProSoft"), TelaDe(FormProSoft));
    RegistraTela(QStringLiteral("TFormImportPC"), TelaDe(FormImportPC));
}

} // namespace kv
