-- Two names for one value.
--
-- Some tables carry the same value under two column names, because different
-- screens and services of the system read and write it under different names.
-- Both columns exist, and one trigger per table keeps each pair equal, so every
-- statement works whichever name it uses. This file is the one list of those
-- pairs: each trigger below names its table's pairs as trigger arguments.
--
--   'a=b'  a strict pair: on insert a NULL member takes the other's value, and
--          when both are given and differ, a (the table's key family, named
--          first) wins; on update the member that changed is copied onto the
--          other, and when both changed, a wins.
--   'a?b'  a fill-only pair: one of the names carries a second meaning for
--          some writers, so a NULL member is filled from the other and a value
--          already there is never overwritten.
--   '.../d' the pair's default: a row inserted without either member gets d
--          in both (a column default would pass for a written value).
create function f_trg_twins() returns trigger language plpgsql as $$
declare
  cur jsonb := to_jsonb(new);
  prev jsonb;
  patch jsonb := '{}';
  pair text;
  dflt text;
  fill_only boolean;
  a text;
  b text;
  va text;
  vb text;
  changed_a boolean;
  changed_b boolean;
begin
  if tg_op = 'UPDATE' then
    prev := to_jsonb(old);
  end if;
  foreach pair in array tg_argv loop
    dflt := nullif(split_part(pair, '/', 2), '');
    pair := split_part(pair, '/', 1);
    fill_only := position('?' in pair) > 0;
    a := split_part(translate(pair, '?', '='), '=', 1);
    b := split_part(translate(pair, '?', '='), '=', 2);
    -- Trailing blanks do not count: a char(n) member pads what its varchar
    -- twin holds without them.
    va := rtrim(cur ->> a);
    vb := rtrim(cur ->> b);
    if va is null and vb is null and dflt is not null and tg_op = 'INSERT' then
      patch := patch || jsonb_build_object(a, dflt, b, dflt);
      continue;
    end if;
    if va is not distinct from vb then
      continue;
    end if;
    if tg_op = 'UPDATE' and not fill_only then
      changed_a := va is distinct from rtrim(prev ->> a);
      changed_b := vb is distinct from rtrim(prev ->> b);
    else
      changed_a := false;
      changed_b := false;
    end if;
    if changed_a or (not changed_b and vb is null)
       or (not changed_b and va is not null and not fill_only and tg_op = 'INSERT') then
      patch := patch || jsonb_build_object(b, case when jsonb_typeof(cur -> a) = 'string'
                                                   then to_jsonb(va) else cur -> a end);
    elsif changed_b or va is null then
      patch := patch || jsonb_build_object(a, case when jsonb_typeof(cur -> b) = 'string'
                                                   then to_jsonb(vb) else cur -> b end);
    end if;
  end loop;
  if patch <> '{}' then
    new := jsonb_populate_record(new, patch);
  end if;
  return new;
end $$;

create trigger car_twins before insert or update on car
  for each row execute function f_trg_twins(
    'cartranspparcod=carparcod');
create trigger conf_twins before insert or update on conf
  for each row execute function f_trg_twins(
    'conf_usa_dv_kor=conf_usa_dv_kor_pro');
create trigger contabalgerenc_twins before insert or update on contabalgerenc
  for each row execute function f_trg_twins(
    'contabalgerencdes=contabalgerencdescricao');
create trigger cprpg_twins before insert or update on cprpg
  for each row execute function f_trg_twins(
    'cprpg_arq_remessa=cprpgarqremessa');
create trigger ecf_twins before insert or update on ecf
  for each row execute function f_trg_twins(
    'ecfserie=ecfnumserie');
create trigger el_twins before insert or update on el
  for each row execute function f_trg_twins(
    'elseq=elnfnum',
    'elserie=elnfserie');
create trigger emp_twins before insert or update on emp
  for each row execute function f_trg_twins(
    'empcontdes=empcontato');
create trigger est_twins before insert or update on est
  for each row execute function f_trg_twins(
    'estcustoreal=estcre',
    'estdtultentr=estdue',
    'estqtdeultentr=estqtdeue',
    'estnfultentr=est_uenfnum',
    'estserieultentr=est_uenfserie',
    'estqtdecompra=estqtdecomp/0',
    'estendresumido=estend',
    'estrenasem=est_renasem',
    'estclassiffiscal=estclfiscal');
create trigger estcli_twins before insert or update on estcli
  for each row execute function f_trg_twins(
    'estcliuvecod=estcliuvessegcod');
create trigger gt_twins before insert or update on gt
  for each row execute function f_trg_twins(
    'gtcstcod=gtcst',
    'gtpercredbc=gtpercrbcicms',
    'gtstiva=gtaliqiva',
    'gtstaliqicms=gtaliqicmsret',
    'gtperccredicmssn=gtpcredsn',
    'gtpercdescisencaocond=gt_perc_desconto_isencao',
    'gtmensagem=gtmens',
    'gtmodalidbcicms=gtmodbcicms',
    'gtstmodalidbcicms=gtmodbcicmsret',
    'gtstpercredbc=gtpercrbcicmsret',
    'gtncontribaliqicms=gtaliqicmsncontricms',
    'gtncontribpercredbc=gtpercrbcicmsncontricms',
    'gtncontribmodalidbcicms=gtmodbcicmsncontr',
    'gtncontribcfopcod=gtcfopncontricms',
    'gtncontribcstcod=gtcstncontricms');
create trigger lote_twins before insert or update on lote
  for each row execute function f_trg_twins(
    'lotepartida=ltnumero',
    'loteprocod=ltprocod',
    'lotedtvenc=ltvalidade',
    'lotecod=ltid');
create trigger nf_twins before insert or update on nf
  for each row execute function f_trg_twins(
    'nfvl=nfvc',
    'nfvlpro=nfvp',
    'nfvlicms=nfvicms',
    'nfbcicmsst=nfbcicmssub',
    'nfvlicmsst=nfvicmssub',
    'nfvlfrete=nfvf',
    'nfvlseguro=nfvs',
    'nfvloutrasdesp=nfvodesp',
    'nfvldesc=nfvodesc',
    'nfvlipi=nfvipi',
    'nfvlisento=nfvisento',
    'nfvloutros=nfvoutros',
    'nfdtemi=nfdemi',
    'nfdtsai=nfdsai',
    'nfhrsai=nfhsai',
    'nfrcaauxparcod=nfrcaaltparcod',
    'nfcarcod=nfpvcarcod',
    'nfcarcodorig=nfpvcarcodorig',
    'nfordcar=nf_car_ordenacao',
    'nfmotparcod=nfmotcod',
    'nftipofrete=nftf',
    'nfpesobruto=nfpesob',
    'nfpesoliq=nfpesol',
    'nfdevolnum=nfdevnum',
    'nfdevolserie=nfdevserie',
    'nfmotivdevolnfcod=nf_tdvnf_id',
    'nfespecie=nfopnfesp',
    'nfcadusuparcod=nffunparcod',
    'nfplpgcod=nfppcod');
create trigger nfi_twins before insert or update on nfi
  for each row execute function f_trg_twins(
    'nfiprocod=nfipprocod',
    'nfiuvecod=nfipuvessegcod',
    'nfivlunit=nfivv',
    'nfivltabunit=nfivtab',
    'nfivl=nfivt',
    'nfivldesc=nfivdesc',
    'nfibcicms=nfivbcicms',
    'nfibcicmsst=nfivbcicmsret',
    'nfivlicmsst=nfivret',
    'nfivlisento=nfivisento',
    'nfivloutros=nfivoutros',
    'nfivlipi=nfivipi',
    'nfivloutrasdesp=nfivodesp',
    'nfivldesprat=nfivdesprat',
    'nfivldespnrat=nfivdespnrat',
    'nfivlfrete=nfi_frete',
    'nfivlseguro=nfi_seguro',
    'nficstcod=nfigtcst',
    'nficfopcod=nfigtcfopcod',
    'nficsosncod=nfigtcsosncod',
    'nficstipicod=nfiipi_cst',
    'nfialiqipi=nfipercipi',
    'nfialiqcredsn=nfipcredsn',
    'nfivlcredicmssn=nfivcredicmssn',
    'nfivlpautaicms=nfigtpauta',
    'nfivlpautaicmsst=nfigtpautaret',
    'nfipercredbcicms=nfigtpercrbcicms',
    'nfipercredbcicmsst=nfigtpercrbcicmsret',
    'nfialiqiva=nfigtaliqiva',
    'nfialiqicmsst=nfigtaliqicmsret',
    'nfifcpaliqicms=nfialiqfcp',
    'nfifcpvlqicms=nfivlfcp',
    'nfifcpaliqicmsst=nfialiqfcpst',
    'nfifcpvlqicmsst=nfivlfcpst',
    'nfiuveun?nfipuveun',
    'nfiuvemult?nfipuvemult');
create trigger nfilote_twins before insert or update on nfilote
  for each row execute function f_trg_twins(
    'nfilotenfempparcod=nfiltnfempparcod',
    'nfilotenfparcod=nfiltnfparcod',
    'nfilotenfnum=nfiltnfnum',
    'nfilotenfserie=nfiltnfserie',
    'nfiloteprocod=nfiltprocod',
    'nfiloteuvemult=nfiltuvemult',
    'nfiloteqtde=nfiltqtde',
    'nfiloteuvecod=nfiltuvessegcod',
    'nfilotelotecod=nfiltid');
create trigger opi_twins before insert or update on opi
  for each row execute function f_trg_twins(
    'opicustocompra=opicustomediocompra',
    'opicustoreal=opicustomedioreal');
create trigger par_twins before insert or update on par
  for each row execute function f_trg_twins(
    'par_end_numero=parnro');
create trigger pc_twins before insert or update on pc
  for each row execute function f_trg_twins(
    'pcvltotal=pcvt');
create trigger pci_twins before insert or update on pci
  for each row execute function f_trg_twins(
    'pciuvecod=pciuvessegcod');
create trigger pcpg_twins before insert or update on pcpg
  for each row execute function f_trg_twins(
    'pcpgvl=pcpgvalor',
    'pcpgdtvenc=pcpgdvenc');
create trigger pv_twins before insert or update on pv
  for each row execute function f_trg_twins(
    'pvcanal=pvca',
    'pvcadhorario=pvdlanc',
    'pvvltotal=pvvt',
    'pvvltotalate=pvvtate',
    'pvvltotalatecar=pvvtatecar',
    'pvvldesc=pvdesc',
    'pvvlfrete=pvfrete',
    'pvvlseguro=pv_seguro',
    'pvindice=pv_indice',
    'pvrcaparcod=pvparcod',
    'pvrcaauxparcod=pvrcaaltparcod',
    'pvdtprog=pvdprog',
    'pvecfnumserie=pv_numserieecf',
    'pvecfcpf=pv_cnpjcpf_ecf',
    'pvfvcodrem=pvcodrem',
    'pvfvresposta=pvretornofv',
    'pvobsnf=pvobs',
    'pvobsped=pvobspv',
    'pvobsmapa=pvobsmap',
    'pvpesobruto=pvpesob',
    'pvplpgcod=pvppcod');
create trigger pvi_twins before insert or update on pvi
  for each row execute function f_trg_twins(
    'pviuvecod=pviuvessegcod',
    'pvivltab=pvivv',
    'pvivlven=pvivvate',
    'pvipromcod=pvipopcod',
    'pvicanal=pvi_ca');
create trigger supervisor_twins before insert or update on supervisor
  for each row execute function f_trg_twins(
    'supparcod=sup_parcod');
create trigger tp_av_twins before insert or update on tp_av
  for each row execute function f_trg_twins(
    'tp_cl_lpcod=tl_cl_lpcod');
create trigger tp_av_ncontr_twins before insert or update on tp_av_ncontr
  for each row execute function f_trg_twins(
    'tp_cl_lpcod=tl_cl_lpcod');
create trigger tp_bl_twins before insert or update on tp_bl
  for each row execute function f_trg_twins(
    'tp_cl_lpcod=tl_cl_lpcod');
create trigger tp_bl_ncontr_twins before insert or update on tp_bl_ncontr
  for each row execute function f_trg_twins(
    'tp_cl_lpcod=tl_cl_lpcod');
create trigger tp_tl_twins before insert or update on tp_tl
  for each row execute function f_trg_twins(
    'tp_cl_lpcod=tl_cl_lpcod');
create trigger tp_tl_ncontr_twins before insert or update on tp_tl_ncontr
  for each row execute function f_trg_twins(
    'tp_cl_lpcod=tl_cl_lpcod');
create trigger unidade_twins before insert or update on unidade
  for each row execute function f_trg_twins(
    'uncod=unid');
create trigger uve_twins before insert or update on uve
  for each row execute function f_trg_twins(
    'uvecodbar=uve_cod_barras',
    'uvepesobruto=uvepesob/0',
    'uvepesoliq=uvepesol/0',
    'uvevolume=uvevol/0',
    'uvedivunit=uvediv/1',
    'uvepercdifpreco=uvepercdifvv/0',
    'uvedispven=uvecom/S');
