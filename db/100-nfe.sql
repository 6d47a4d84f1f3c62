-- Electronic invoices: transmission data, correction letters and service invoices.

create sequence nfcce_nfccecod_seq;
create table nfcce (
  nfccecod          integer NOT NULL,
  nfccenfcod        integer,
  nfcceservcod      integer,
  nfcceseq          integer,
  nfccecadusuparcod integer,
  nfccecadhorario   timestamp,
  nfcceacao         text,
  nfccetpamb        integer,
  nfcceveraplic     varchar(10),
  nfccecorgao       integer,
  nfccecstat        integer,
  nfccexmotivo      varchar(100),
  nfcceinfevento_id varchar(254),
  nfccechnfe        varchar(60),
  nfccetpevento     varchar(15),
  nfccexevento      varchar(20),
  nfccenseqevento   integer,
  nfccedhregevento  varchar(30),
  nfccenprot        varchar(30),
  primary key (nfccecod)
);

create sequence nfccei_nfcceicod_seq;
create table nfccei (
  nfcceicod            integer NOT NULL,
  nfcceinfccecod       integer,
  nfcceiseq            integer,
  nfcceiitem           varchar(60),
  nfcceiitemcod        integer,
  nfcceiitemdes        varchar(60),
  nfcceivaloranterior  text,
  nfcceivaloratual     text,
  nfcceidescricao      text,
  nfcceinfccecodorigem integer,
  primary key (nfcceicod)
);
alter table nfccei alter column nfcceicod set default nextval('nfccei_nfcceicod_seq');
alter sequence nfccei_nfcceicod_seq owned by nfccei.nfcceicod;

create table nfe (
  nfenfcod              integer NOT NULL,
  nfenfempparcod        integer,
  nfenfparcod           integer,
  nfenfnum              integer,
  nfenfserie            varchar(4),
  nfecadusuparcod       integer,
  nfecadhorario         timestamp,
  nfealtusuparcod       integer,
  nfealthorario         timestamp,
  nfechave              varchar(254),
  nfe_xml_id            varchar(254),
  nfechave_dpec         varchar(254),
  nfe_xml_id_dpec       varchar(254),
  nfechave_fsda         varchar(254),
  nfe_xml_id_fsda       varchar(254),
  nfe_infprot_id        varchar(254),
  nfe_infprot_nprot     varchar(254),
  nfe_infprot_dhrecbto  varchar(254),
  nfe_infprot_msg       varchar(254),
  nfe_infprot_tpamb     varchar(10),
  nfe_infprot_veraplic  varchar(30),
  nfe_infprot_digval    varchar(50),
  nfe_infprot_cstat     varchar(10),
  nfe_infprot_recibo    varchar(254),
  nfe_infdeneg_dhrecbto varchar(254),
  nfe_infdeneg_nprot    varchar(254),
  nfe_infdeneg_msg      varchar(254),
  nfe_infcanc_dhrecbto  varchar(254),
  nfe_infcanc_nprot     varchar(254),
  nfe_infcanc_msg       varchar(254),
  nfe_infinut_dhrecbto  varchar(254),
  nfe_infinut_nprot     varchar(254),
  nfe_infinut_msg       varchar(254),
  nfe_dpec_id           varchar(50),
  nfe_dpec_veraplic     varchar(30),
  nfe_dpec_xmotivo      varchar(254),
  nfe_dpec_nregdpec     varchar(40),
  nfe_dpec_xml_procdpec text,
  nfe_texto_xml         text,
  nfe_html_importacao   text,
  nfe_danfe             varchar(1),
  nfesituacao           text,
  nfecancdthorario      timestamp,
  nfecancmotivo         text,
  nfecancusuparcod      integer,
  primary key (nfenfcod)
);
create index nfe_nfechave on nfe (nfechave);
create index nfe_nfenfempparcod_nfenfparcod_nfenfnum_nfenfserie on nfe (nfenfempparcod, nfenfparcod, nfenfnum, nfenfserie);

-- An nfe row written with the invoice code alone gets the invoice's number,
-- series, partner and company; key, authorisation and XML written here are
-- copied back to nf (see f_trg_nf_nfe).
create function f_trg_nfe_nota() returns trigger language plpgsql as $$
declare
  n record;
begin
  if new.nfenfnum is null or new.nfenfserie is null or new.nfenfparcod is null or new.nfenfempparcod is null then
    select nfempparcod, nfparcod, nfnum, nfserie into n from nf where nfcod = new.nfenfcod;
    if found then
      new.nfenfempparcod := coalesce(new.nfenfempparcod, n.nfempparcod);
      new.nfenfparcod := coalesce(new.nfenfparcod, n.nfparcod);
      new.nfenfnum := coalesce(new.nfenfnum, n.nfnum);
      new.nfenfserie := coalesce(new.nfenfserie, n.nfserie);
    end if;
  end if;
  return new;
end $$;
create trigger nfe_nota before insert or update on nfe
  for each row execute function f_trg_nfe_nota();

create function f_trg_nfe_nf() returns trigger language plpgsql as $$
begin
  update nf set
    nfnfechave = coalesce(new.nfechave, nfnfechave),
    nfs_ws_retorno_infprot_cstat = coalesce(new.nfe_infprot_cstat, nfs_ws_retorno_infprot_cstat),
    nfs_ws_retorno_infprot_dhrecbto = coalesce(new.nfe_infprot_dhrecbto, nfs_ws_retorno_infprot_dhrecbto),
    nfs_ws_retorno_infprot_digval = coalesce(new.nfe_infprot_digval, nfs_ws_retorno_infprot_digval),
    nfs_ws_retorno_infprot_msg = coalesce(new.nfe_infprot_msg, nfs_ws_retorno_infprot_msg),
    nfs_ws_retorno_infprot_nprot = coalesce(new.nfe_infprot_nprot, nfs_ws_retorno_infprot_nprot),
    nfs_ws_retorno_infprot_tpamb = coalesce(new.nfe_infprot_tpamb, nfs_ws_retorno_infprot_tpamb),
    nfs_ws_retorno_infprot_veraplic = coalesce(new.nfe_infprot_veraplic, nfs_ws_retorno_infprot_veraplic),
    nfe_texto_xml = coalesce(new.nfe_texto_xml, nfe_texto_xml)
  where nfcod = new.nfenfcod
    and (nfnfechave, nfs_ws_retorno_infprot_cstat, nfs_ws_retorno_infprot_dhrecbto,
         nfs_ws_retorno_infprot_digval, nfs_ws_retorno_infprot_msg, nfs_ws_retorno_infprot_nprot,
         nfs_ws_retorno_infprot_tpamb, nfs_ws_retorno_infprot_veraplic, nfe_texto_xml)
        is distinct from
        (coalesce(new.nfechave, nfnfechave), coalesce(new.nfe_infprot_cstat, nfs_ws_retorno_infprot_cstat),
         coalesce(new.nfe_infprot_dhrecbto, nfs_ws_retorno_infprot_dhrecbto),
         coalesce(new.nfe_infprot_digval, nfs_ws_retorno_infprot_digval),
         coalesce(new.nfe_infprot_msg, nfs_ws_retorno_infprot_msg),
         coalesce(new.nfe_infprot_nprot, nfs_ws_retorno_infprot_nprot),
         coalesce(new.nfe_infprot_tpamb, nfs_ws_retorno_infprot_tpamb),
         coalesce(new.nfe_infprot_veraplic, nfs_ws_retorno_infprot_veraplic),
         coalesce(new.nfe_texto_xml, nfe_texto_xml));
  return null;
end $$;
create trigger nfe_nf after insert or update on nfe
  for each row execute function f_trg_nfe_nf();
